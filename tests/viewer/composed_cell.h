// Reading one composed character back from a picture: the composition's
// cells as the window draws them, its glyph's dots white and underlined,
// or reversed while the input method converts it, the page between. Header
// only: the composition's tests and the real input methods' share it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/device.h"
#include "platform/display/frame.h"
#include "platform/display/glyphs/glyphs.h"

namespace vk_test {

// Where cell (`col`, `row`), counted from 1, does not show `code` (a byte,
// or a two-byte character from its left cell on) composed; "" when it
// does. `dot(x, y)` is the colour shown at a dot of the 640x400 picture,
// 0xRRGGBB; `d` the screen behind.
template <typename Dot>
std::string unlike_composed(const vk::Device& d, Dot dot, int col, int row, uint16_t code, bool marked) {
    namespace glyphs = vk::glyphs;
    const bool wide = code > 0xFF;
    const glyphs::Glyph g = wide ? glyphs::full(code) : glyphs::half(static_cast<uint8_t>(code));
    std::vector<uint32_t> page(vk::screen_width * vk::screen_height);
    vk::compose_page(d, page.data(), 0, vk::screen_height, 0, vk::screen_width);
    for (int y = 0; y < glyphs::height; ++y)
        for (int x = 0; x < (wide ? 16 : 8); ++x) {
            const bool on =
                g.rows && (g.width == 8 ? g.rows[y] >> (7 - x) & 1 : g.rows[2 * y + x / 8] >> (7 - x % 8) & 1);
            const bool lit = marked ? !on : on || y == glyphs::height - 1;  // the underline, the last line
            const int px = (col - 1) * 8 + x, py = (row - 1) * glyphs::height + y;
            const uint32_t want =
                lit ? 0xFFFFFF : page[static_cast<std::size_t>(py * vk::screen_width + px)] & 0xFFFFFF;
            if ((dot(px, py) & 0xFFFFFF) != want)
                return "cell " + std::to_string(col) + "," + std::to_string(row) + ": dot " + std::to_string(x) + "," +
                       std::to_string(y) + (lit ? " is not lit" : " does not show the page");
        }
    return "";
}

}  // namespace vk_test
