#include "shown_screen.h"

#include <algorithm>
#include <cstring>

#include "platform/display/glyphs/glyphs.h"

namespace vk::viewer {

ShownScreen::ShownScreen() : page_(static_cast<std::size_t>(screen_width) * screen_height) {}

void ShownScreen::take(const Device& d, bool written, bool cursor_on, int& top, int& bottom) {
    top = screen_height;
    bottom = 0;
    auto touch = [&](int from, int to) {
        top = std::min(top, from);
        bottom = std::max(bottom, to);
    };
    if (written || !taken_) {
        // A new palette or the graphics switched on or off changes every row.
        const bool graphics_on = d.graphics_on != 0;
        if (!taken_ || graphics_on != graphics_on_ || std::memcmp(palette_, d.palette, sizeof palette_) != 0)
            touch(0, screen_height);
        graphics_on_ = graphics_on;
        std::memcpy(palette_, d.palette, sizeof palette_);
        // Rows are taken as they are compared, so a row written meanwhile is
        // found again at the next change.
        const uint8_t* page = &d.page[d.visual_page & 1][0][0];
        for (int y = 0; y < screen_height; ++y) {
            uint8_t* mine = page_.data() + static_cast<std::size_t>(y) * screen_width;
            if (std::memcmp(mine, page + y * screen_width, screen_width) == 0) continue;
            std::memcpy(mine, page + y * screen_width, screen_width);
            if (graphics_on) touch(y, y + 1);
        }
        for (int r = 0; r < text_rows; ++r) {
            if (std::memcmp(text_[r], d.text[r], sizeof text_[r]) == 0 &&
                std::memcmp(cell_[r], d.cell[r], sizeof cell_[r]) == 0)
                continue;
            std::memcpy(text_[r], d.text[r], sizeof text_[r]);
            std::memcpy(cell_[r], d.cell[r], sizeof cell_[r]);
            touch(r * glyphs::height, (r + 1) * glyphs::height);
        }
    }
    // The cursor: the row it left and the row it lit or put out.
    const bool lit = cursor_on && d.cursor_shown;
    if (lit != cursor_lit_ || (lit && (d.cursor_row != cursor_row_ || d.cursor_col != cursor_col_))) {
        for (const int row : {cursor_lit_ ? cursor_row_ : 0, lit ? d.cursor_row : 0})
            if (row >= 1 && row <= text_rows) touch((row - 1) * glyphs::height, row * glyphs::height);
    }
    cursor_lit_ = lit;
    cursor_row_ = d.cursor_row;
    cursor_col_ = d.cursor_col;
    taken_ = true;
    if (top >= bottom) top = bottom = 0;
}

}  // namespace vk::viewer
