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

void compose_frame(const Device& d, uint32_t* out, bool cursor_on) {
    const auto& page = d.page[d.visual_page & 1];
    uint32_t colours[palette_size];
    for (int i = 0; i < palette_size; ++i)
        colours[i] = black | uint32_t(d.palette[i][0] * 17) << 16 | uint32_t(d.palette[i][1] * 17) << 8 |
                     uint32_t(d.palette[i][2] * 17);
    if (!d.graphics_on) {
        std::fill(out, out + screen_width * screen_height, black);
    } else {
        const uint8_t* dot = &page[0][0];
        for (int i = 0; i < screen_width * screen_height; ++i) out[i] = colours[dot[i] & 15];
    }

    // The text layer: lit dots white, the others let the graphics show. The
    // cursor shows its cell in inverse, an 8-dot block as on the old screen.
    const bool cursor = cursor_on && d.cursor_shown;
    for (int r = 0; r < text_rows; ++r) {
        for (int c = 0; c < text_cols; ++c) {
            const bool inverse = cursor && r == d.cursor_row - 1 && c == d.cursor_col - 1;
            if (d.text[r][c] == ' ' && d.cell[r][c] == Cell::single && !inverse) continue;
            for (int y = 0; y < glyphs::height; ++y) {
                const unsigned dots = inverse ? ~cell_dots(d, r, c, y) & 0xFFu : cell_dots(d, r, c, y);
                uint32_t* line = out + (r * 16 + y) * screen_width + c * 8;
                for (int x = 0; x < 8; ++x)
                    if (dots & (0x80u >> x)) line[x] = white;
            }
        }
    }
}

}  // namespace vk
