// The input method's composition as the window draws it: at the text
// cursor, in the screen's glyphs, over the text layer and never into it.
#include "platform/viewer/composition.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/display/frame.h"
#include "tests/support/utf8.h"
#include "tests/viewer/composed_cell.h"

namespace vk::viewer {
namespace {

// A screen with text of its own where the composition goes, and a
// coloured page behind, drawn as the window's loop draws: the area the
// composition takes composed again, the composition over it.
struct Drawn {
    Drawn()
        : screen(ScreenFile::create(Driver::harness, true)), d(screen.device()), frame(screen_width * screen_height) {
        d.graphics_on = 1;
        d.palette[3][0] = 10;
        for (auto& row : d.page[0])
            for (uint8_t& p : row) p = 3;
        for (int r = 0; r < text_rows; ++r)
            for (int c = 0; c < text_cols; ++c) d.text[r][c] = static_cast<uint8_t>('A' + (r + c) % 26);
        compose_frame(d, frame.data(), false);
    }
    void draw() {
        const Area a = composition.take(d);
        if (a.empty()) return;
        compose_frame(d, frame.data(), false, a.top, a.bottom, a.left, a.right);
        composition.draw(d, frame.data());
    }
    // Where the frame differs from the screen's own, in the area given (all of it).
    std::string unlike_screen(int left = 0, int top = 0, int right = screen_width, int bottom = screen_height) const {
        std::vector<uint32_t> own(frame.size());
        compose_frame(d, own.data(), false);
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                if (own[static_cast<std::size_t>(y * screen_width + x)] !=
                    frame[static_cast<std::size_t>(y * screen_width + x)])
                    return "dot " + std::to_string(x) + "," + std::to_string(y) + " differs";
        return "";
    }
    std::string unlike_cell(int col, int row) const {
        return unlike_screen((col - 1) * 8, (row - 1) * 16, col * 8, row * 16);
    }
    std::string unlike_char(int col, int row, uint16_t code, bool marked) const {
        auto dot = [&](int x, int y) { return frame[static_cast<std::size_t>(y * screen_width + x)]; };
        return vk_test::unlike_composed(d, dot, col, row, code, marked);
    }

    ScreenFile screen;
    Device& d;
    std::vector<uint32_t> frame;
    Composition composition;
};

TEST(Composition, IsDrawnAtTheCursorOverTheTextAndLeavesTheScreenAsTheProgramLeftIt) {
    Drawn w;
    w.d.cursor_col = 10;
    w.d.cursor_row = 5;
    uint8_t text[text_rows][text_cols];
    std::memcpy(text, w.d.text, sizeof text);

    w.composition.edit(utf8(u8"にほn"), 3, -1);  // typed, nothing converted yet
    w.draw();
    EXPECT_EQ(w.unlike_char(10, 5, 0x82C9, false), "");
    EXPECT_EQ(w.unlike_char(12, 5, 0x82D9, false), "");
    EXPECT_EQ(w.unlike_char(14, 5, 'n', false), "");
    EXPECT_EQ(w.unlike_cell(15, 5), "") << "the cell after it is the screen's own";

    w.composition.edit(utf8(u8"日本"), 0, 1);  // the first segment being converted
    w.draw();
    EXPECT_EQ(w.unlike_char(10, 5, 0x93FA, true), "");
    EXPECT_EQ(w.unlike_char(12, 5, 0x967B, false), "");
    EXPECT_NE(w.unlike_screen(), "");

    w.d.cursor_col = 14;  // committed: the program echoes the word, the composition ends
    w.composition.clear();
    w.draw();
    EXPECT_EQ(w.unlike_screen(), "");
    EXPECT_EQ(std::memcmp(text, w.d.text, sizeof text), 0) << "the composition wrote into the text screen";
    EXPECT_TRUE(w.composition.take(w.d).empty()) << "nothing is left to draw";
}

TEST(Composition, RunsOnAsTheConsoleWrapsAndStopsAtTheScreensEnd) {
    struct Case {
        const char8_t* text;
        int col, row;
        struct At {
            int col, row;
            uint16_t code;
        } at[3];
    };
    const Case cases[] = {
        {u8"あい", 79, 3, {{79, 3, 0x82A0}, {1, 4, 0x82A2}}},
        {u8"あ", 80, 3, {{1, 4, 0x82A0}}},  // a two-byte character never straddles two rows
        {u8"aあ", 80, 3, {{80, 3, 'a'}, {1, 4, 0x82A0}}},
        {u8"あいう", 79, 25, {{79, 25, 0x82A0}}},  // no row below the last to run on to
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(utf8(c.text));
        Drawn w;
        w.d.cursor_col = c.col;
        w.d.cursor_row = c.row;
        w.composition.edit(utf8(c.text), 0, 0);
        w.draw();
        for (const auto& at : c.at)
            if (at.code) {
                EXPECT_EQ(w.unlike_char(at.col, at.row, at.code, false), "");
            }
        if (c.col == 80 && c.text[0] != 'a') {
            EXPECT_EQ(w.unlike_cell(80, 3), "") << "the last cell is left as it was";
        }
        w.composition.clear();
        w.draw();
        EXPECT_EQ(w.unlike_screen(), "");
    }
}

TEST(Composition, ACharacterShiftJisCannotHoldShowsAsTheGetaMark) {
    Drawn w;
    w.composition.edit(utf8(u8"a😀b"), 0, 0);
    w.draw();
    EXPECT_EQ(w.unlike_char(1, 1, 'a', false), "");
    EXPECT_EQ(w.unlike_char(2, 1, 0x81AC, false), "");  // 〓
    EXPECT_EQ(w.unlike_char(4, 1, 'b', false), "");
}

}  // namespace
}  // namespace vk::viewer
