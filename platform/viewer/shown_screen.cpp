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

// The rows between two areas, 0 where they overlap or touch.
int gap(const Area& a, const Area& b) { return std::max({0, b.top - a.bottom, a.top - b.bottom}); }

}  // namespace

void Changes::touch(const Area& a) {
    if (a.empty()) return;
    Area joined = a;
    // Every band it comes near joins it, so bands stay apart from each other.
    int kept = 0;
    for (int i = 0; i < band_count; ++i) {
        if (gap(bands[i], joined) <= join_gap) grow(joined, bands[i]);
        else bands[kept++] = bands[i];
    }
    band_count = kept;
    if (band_count < bands_most) {
        bands[band_count++] = joined;
        return;
    }
    // No room: of all of them, the two nearest join.
    Area all[bands_most + 1];
    std::copy(bands, bands + band_count, all);
    all[band_count] = joined;
    int first = 0, second = 1;
    for (int i = 0; i <= band_count; ++i)
        for (int j = i + 1; j <= band_count; ++j)
            if (gap(all[i], all[j]) < gap(all[first], all[second])) first = i, second = j;
    grow(all[first], all[second]);
    all[second] = all[band_count];
    band_count = 0;
    for (int i = 0; i < bands_most; ++i) touch(all[i]);  // grown, one may come near another
}

int Changes::areas(Area (&out)[areas_most]) const {
    Changes all = *this;
    // The cursor's cells join the band they overlap; else they go apart.
    int n = 0;
    bool cursor_apart = !cursor.empty();
    for (int i = 0; i < all.band_count; ++i) {
        Area a = all.bands[i];
        const Area& c = cursor;
        if (!c.empty() && !(a.right <= c.left || c.right <= a.left || a.bottom <= c.top || c.bottom <= a.top)) {
            grow(a, c);
            cursor_apart = false;
        }
        out[n++] = a;
    }
    if (cursor_apart) out[n++] = cursor;
    std::sort(out, out + n, [](const Area& x, const Area& y) { return x.top < y.top; });
    return n;
}

Changes ShownScreen::take(Device& d, bool written, bool cursor_on) {
    Changes changes;
    auto touch = [&](int left, int top, int right, int bottom) { changes.touch({left, top, right, bottom}); };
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
