#include "frame.h"

#include <algorithm>

#include "platform/display/glyphs/glyphs.h"

namespace vk {
namespace {

constexpr uint32_t black = 0xFF000000u;
constexpr uint32_t white = 0xFFFFFFFFu;

// Row `y` of the 8 dots that cell (r, c) shows: its own glyph, or its half
// of a two-byte character's glyph. A half without its partner shows nothing.
uint8_t cell_dots(const Device& d, int r, int c, int y) {
    glyphs::Glyph g{};
    int half = 0;
    switch (d.cell[r][c]) {
        case Cell::single: g = glyphs::half(d.text[r][c]); break;
        case Cell::lead:
            if (c + 1 < text_cols && d.cell[r][c + 1] == Cell::trail)
                g = glyphs::full(static_cast<uint16_t>(d.text[r][c] << 8 | d.text[r][c + 1]));
            break;
        case Cell::trail:
            if (c > 0 && d.cell[r][c - 1] == Cell::lead)
                g = glyphs::full(static_cast<uint16_t>(d.text[r][c - 1] << 8 | d.text[r][c]));
            half = 1;
            break;
    }
    if (!g.rows) return 0;
    return g.width == 8 ? g.rows[y] : g.rows[2 * y + half];
}

}  // namespace

void compose_page(const Device& d, uint32_t* out, int top, int bottom, int left, int right) {
    const auto& page = d.page[d.visual_page & 1];
    uint32_t colours[palette_size];
    for (int i = 0; i < palette_size; ++i)
        colours[i] = black | uint32_t(d.palette[i][0] * 17) << 16 | uint32_t(d.palette[i][1] * 17) << 8 |
                     uint32_t(d.palette[i][2] * 17);
    top = std::max(top, 0);
    bottom = std::min(bottom, screen_height);
    left = std::max(left, 0);
    right = std::min(right, screen_width);
    for (int y = top; y < bottom && left < right; ++y) {
        uint32_t* line = out + y * screen_width;
        if (!d.graphics_on) std::fill(line + left, line + right, black);
        else
            for (int x = left; x < right; ++x) line[x] = colours[page[y][x] & 15];
    }
}

void compose_frame(const Device& d, uint32_t* out, bool cursor_on, int top, int bottom, int left, int right) {
    top = std::max(top, 0);
    bottom = std::min(bottom, screen_height);
    left = std::max(left, 0);
    right = std::min(right, screen_width);
    if (left >= right) return;
    compose_page(d, out, top, bottom, left, right);

    // The text layer: lit dots white, the others let the graphics show. The
    // cursor shows its cell in inverse, an 8-dot block as on the old screen.
    // A cell that the area cuts is drawn whole: outside the area its lit dots
    // are already there.
    const bool cursor = cursor_on && d.cursor_shown;
    for (int r = top / glyphs::height; r < text_rows && r * glyphs::height < bottom; ++r) {
        const int from = std::max(top - r * glyphs::height, 0);
        const int to = std::min(bottom - r * glyphs::height, glyphs::height);
        for (int c = left / 8; c < text_cols && c * 8 < right; ++c) {
            const bool inverse = cursor && r == d.cursor_row - 1 && c == d.cursor_col - 1;
            if (d.text[r][c] == ' ' && d.cell[r][c] == Cell::single && !inverse) continue;
            for (int y = from; y < to; ++y) {
                const unsigned dots = inverse ? ~cell_dots(d, r, c, y) & 0xFFu : cell_dots(d, r, c, y);
                uint32_t* line = out + (r * glyphs::height + y) * screen_width + c * 8;
                for (int x = 0; x < 8; ++x)
                    if (dots & (0x80u >> x)) line[x] = white;
            }
        }
    }
}

}  // namespace vk
