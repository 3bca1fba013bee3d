#include "shown_screen.h"

#include <algorithm>
#include <cstring>

#include "platform/display/glyphs/glyphs.h"

namespace vk::viewer {

ShownScreen::ShownScreen() : page_(static_cast<std::size_t>(screen_width) * screen_height) {}

namespace {

// The smallest area around `a` and `b`; `a` may start as no area.
void grow(Area& a, const Area& b) {
    if (b.empty()) return;
    if (a.empty()) {
        a = b;
        return;
    }
    a = {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

}  // namespace

int Changes::areas(Area (&out)[2]) const {
    const bool apart = content.right <= cursor.left || cursor.right <= content.left || content.bottom <= cursor.top ||
                       cursor.bottom <= content.top;
    if (content.empty() || cursor.empty() || !apart) {
        out[0] = {};
        grow(out[0], content);
        grow(out[0], cursor);
        return out[0].empty() ? 0 : 1;
    }
    out[0] = content;
    out[1] = cursor;
    return 2;
}

Changes ShownScreen::take(Device& d, bool written, bool cursor_on) {
    Changes changes;
    auto touch = [&](int left, int top, int right, int bottom) { grow(changes.content, {left, top, right, bottom}); };
    if (written || !taken_) {
        // A new palette or the graphics switched on or off changes every row.
        const bool graphics_on = d.graphics_on != 0;
        if (!taken_ || graphics_on != graphics_on_ || std::memcmp(palette_, d.palette, sizeof palette_) != 0)
            touch(0, 0, screen_width, screen_height);
        graphics_on_ = graphics_on;
        std::memcpy(palette_, d.palette, sizeof palette_);
        // Only the rows written since the last look are compared, all of them
        // when the other page comes into view. The marks are taken before
        // the rows, so a row written meanwhile is found again at the next change.
        const int visual = static_cast<int>(d.visual_page & 1);
        uint32_t marked[row_words];
        take_marked_rows(d, visual, marked);
        if (!taken_ || visual != page_number_) std::fill(std::begin(marked), std::end(marked), ~0u);
        page_number_ = visual;
        const uint8_t* page = &d.page[visual][0][0];
        for (int y = 0; y < screen_height; ++y) {
            if (!(marked[y / 32] >> (y % 32) & 1)) continue;
            uint8_t* mine = page_.data() + static_cast<std::size_t>(y) * screen_width;
            const uint8_t* now = page + y * screen_width;
            if (std::memcmp(mine, now, screen_width) == 0) continue;
            int left = 0, right = screen_width;
            while (mine[left] == now[left]) ++left;
            while (mine[right - 1] == now[right - 1]) --right;
            std::memcpy(mine + left, now + left, static_cast<std::size_t>(right - left));
            if (graphics_on) touch(left, y, right, y + 1);
        }
        for (int r = 0; r < text_rows; ++r) {
            if (std::memcmp(text_[r], d.text[r], sizeof text_[r]) == 0 &&
                std::memcmp(cell_[r], d.cell[r], sizeof cell_[r]) == 0)
                continue;
            int left = text_cols, right = 0;
            for (int c = 0; c < text_cols; ++c)
                if (text_[r][c] != d.text[r][c] || cell_[r][c] != d.cell[r][c]) {
                    left = std::min(left, c);
                    right = c + 1;
                }
            if (left >= right) continue;
            std::memcpy(text_[r], d.text[r], sizeof text_[r]);
            std::memcpy(cell_[r], d.cell[r], sizeof cell_[r]);
            // A two-byte character's glyph spans its partner's cell too.
            left = std::max(left - 1, 0);
            right = std::min(right + 1, text_cols);
            touch(left * 8, r * glyphs::height, right * 8, (r + 1) * glyphs::height);
        }
    }
    // The cursor: the cell it left and the cell it lit or put out.
    const bool lit = cursor_on && d.cursor_shown;
    if (lit != cursor_lit_ || (lit && (d.cursor_row != cursor_row_ || d.cursor_col != cursor_col_))) {
        const int cells[2][2] = {{cursor_lit_ ? cursor_row_ : 0, cursor_col_}, {lit ? d.cursor_row : 0, d.cursor_col}};
        for (const auto& [row, col] : cells)
            if (row >= 1 && row <= text_rows && col >= 1 && col <= text_cols)
                grow(changes.cursor, {(col - 1) * 8, (row - 1) * glyphs::height, col * 8, row * glyphs::height});
    }
    cursor_lit_ = lit;
    cursor_row_ = d.cursor_row;
    cursor_col_ = d.cursor_col;
    taken_ = true;
    return changes;
}

}  // namespace vk::viewer
