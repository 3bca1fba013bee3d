// The input method's composition, whatever text and marks it is given and
// wherever the cursor rests: it draws only inside the area it says it
// covers, that area lies on the screen's cells, and once cleared the frame
// is the screen's own again. The first four bytes are the cursor's column
// and row and the marked part's start and length; the rest is the text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/display/frame.h"
#include "platform/viewer/composition.h"
#include "tests/support/fuzz.h"

using vk::viewer::Area;
using vk::viewer::Composition;

namespace {

vk::Device& screen() {
    static vk::ScreenFile file = [] {
        vk::ScreenFile f = vk::ScreenFile::create(vk::Driver::harness, true);
        vk::Device& d = f.device();
        d.graphics_on = 1;
        for (int y = 0; y < vk::screen_height; ++y)
            for (int x = 0; x < vk::screen_width; ++x) d.page[0][y][x] = static_cast<uint8_t>((x + y) % 16);
        for (int r = 0; r < vk::text_rows; ++r)
            for (int c = 0; c < vk::text_cols; ++c) d.text[r][c] = static_cast<uint8_t>('!' + (r * 7 + c) % 90);
        return f;
    }();
    return file.device();
}

bool on_cells(const Area& a) {
    return a.empty() || (a.left >= 0 && a.top >= 0 && a.right <= vk::screen_width && a.bottom <= vk::screen_height &&
                         a.left % 8 == 0 && a.right % 8 == 0 && a.top % 16 == 0 && a.bottom % 16 == 0);
}

// Draws as the window does: the area taken composed again, the composition over it.
Area draw(const vk::Device& d, Composition& c, std::vector<uint32_t>& frame) {
    const Area a = c.take(d);
    if (!a.empty()) {
        vk::compose_frame(d, frame.data(), false, a.top, a.bottom, a.left, a.right);
        c.draw(d, frame.data());
    }
    return a;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    vk::Device& d = screen();
    d.cursor_col = 1 + data[0] % vk::text_cols;
    d.cursor_row = 1 + data[1] % vk::text_rows;
    const std::string_view text(reinterpret_cast<const char*>(data + 4), size - 4);

    static const std::vector<uint32_t> own = [&] {  // the screen's own frame: no cursor, none moves the page
        std::vector<uint32_t> f(vk::screen_width * vk::screen_height);
        vk::compose_frame(d, f.data(), false);
        return f;
    }();
    std::vector<uint32_t> frame = own;
    Composition c;
    c.edit(text, static_cast<int8_t>(data[2]), static_cast<int8_t>(data[3]));
    const Area a = draw(d, c, frame);
    vk_fuzz::check(on_cells(a), "the area drawn lies on the screen's cells");
    for (int y = 0; y < vk::screen_height; ++y) {
        const uint32_t* mine = frame.data() + y * vk::screen_width;
        const uint32_t* theirs = own.data() + y * vk::screen_width;
        const bool across = y >= a.top && y < a.bottom;
        const int left = across ? a.left : vk::screen_width, right = across ? a.right : vk::screen_width;
        vk_fuzz::check(
            std::equal(mine, mine + left, theirs) && std::equal(mine + right, mine + vk::screen_width, theirs + right),
            "nothing is drawn outside the area taken");
    }
    vk_fuzz::check(c.empty() == text.empty(), "the text shows, one cell or two a character");

    c.clear();
    vk_fuzz::check(on_cells(draw(d, c, frame)), "the area cleared lies on the screen's cells");
    vk_fuzz::check(frame == own, "cleared, the frame is the screen's own");
    vk_fuzz::check(c.take(d).empty(), "nothing is left to draw");
    return 0;
}
