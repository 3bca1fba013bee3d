// The input method's composition as the window draws it: at the text
// cursor, in the screen's glyphs, over the text layer and never into it.
#include "platform/viewer/composition.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/display/frame.h"
#include "platform/display/glyphs/glyphs.h"
#include "tests/support/utf8.h"

namespace vk::viewer {
namespace {

constexpr uint32_t white = 0xFFFFFFFFu;

// A screen with text of its own where the composition goes, and a
// coloured page behind, drawn as the window's loop draws: the area the
// composition takes composed again, the composition over it.
struct Drawn {
    Drawn() : screen(ScreenFile::create(Driver::harness, true)), d(screen.device()), frame(screen_width * screen_height) {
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
    // Whether the frame is exactly the screen's own.
    std::string unlike_screen() const {
        std::vector<uint32_t> own(frame.size());
        compose_frame(d, own.data(), false);
        for (std::size_t i = 0; i < own.size(); ++i)
            if (own[i] != frame[i])
                return "dot " + std::to_string(i % screen_width) + "," + std::to_string(i / screen_width) + " differs";
        return "";
    }
    // Where cell (col, row), 1-based, does not show `code` (a byte, or a
    // two-byte character from its left cell on) as a composed character:
    // white dots, underlined, or reversed when `marked`, the page between.
    std::string unlike_char(int col, int row, uint16_t code, bool marked) const {
        const bool wide = code > 0xFF;
        const glyphs::Glyph g = wide ? glyphs::full(code) : glyphs::half(static_cast<uint8_t>(code));
        const uint32_t page = frame_of_page(col, row);
        for (int y = 0; y < glyphs::height; ++y)
            for (int x = 0; x < (wide ? 16 : 8); ++x) {
                const bool dot = g.rows && (g.width == 8 ? g.rows[y] >> (7 - x) & 1
                                                         : g.rows[2 * y + x / 8] >> (7 - x % 8) & 1);
                const bool lit = marked ? !dot : dot || y == glyphs::height - 1;
                const uint32_t got = frame[static_cast<std::size_t>(((row - 1) * 16 + y) * screen_width + (col - 1) * 8 + x)];
                if (got != (lit ? white : page))
                    return "cell " + std::to_string(col) + "," + std::to_string(row) + " dot " + std::to_string(x) +
                           "," + std::to_string(y) + (lit ? " is not lit" : " is not the page");
            }
        return "";
    }
    // Whether cell (col, row) shows the screen's own text.
    bool cell_as_screen(int col, int row) const {
        std::vector<uint32_t> own(frame.size());
        compose_frame(d, own.data(), false);
        for (int y = (row - 1) * 16; y < row * 16; ++y)
            for (int x = (col - 1) * 8; x < col * 8; ++x)
                if (own[static_cast<std::size_t>(y * screen_width + x)] != frame[static_cast<std::size_t>(y * screen_width + x)])
                    return false;
        return true;
    }
    uint32_t frame_of_page(int col, int row) const {
        std::vector<uint32_t> page(frame.size());
        compose_page(d, page.data(), 0, screen_height, 0, screen_width);
        return page[static_cast<std::size_t>((row - 1) * 16 * screen_width + (col - 1) * 8)];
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
    EXPECT_TRUE(w.cell_as_screen(15, 5)) << "the cell after it is the screen's own";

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
            EXPECT_TRUE(w.cell_as_screen(80, 3)) << "the last cell is left as it was";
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
