// The character generator of the text screen: an 8x16 glyph for every
// one-byte code and a 16x16 glyph for every two-byte Shift-JIS code,
// compiled in at build time from GNU Unifont (Japanese 16-dot variant) with
// Shinonome for the symbols that Unifont has only at half width.
#pragma once

#include <cstdint>

namespace vk::glyphs {

constexpr int height = 16;

// A glyph's rows, top first, the leftmost pixel in the most significant bit:
// one byte a row at width 8, two (left half first) at width 16. `rows` is
// null for a code that has no character.
struct Glyph {
    const uint8_t* rows;
    int width;
};

Glyph half(uint8_t code);
Glyph full(uint16_t code);  // lead << 8 | trail

}  // namespace vk::glyphs
