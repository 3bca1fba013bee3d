// The suite's palette files ("palett.plt", "paleet.dat") and GIMP palettes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vkchip {

// Red, green, blue of the 16 colours, each an intensity 0-15.
struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};
using Palette = std::array<Rgb, 16>;

// An intensity as an 8-bit channel (v x 17) and back to the nearest level.
constexpr int to_8bit(int level) { return level * 17; }
constexpr int to_level(int value) { return (2 * value + 17) / 34; }

// Sixteen triples of whole numbers between any white space, as the
// programs read them; what follows them is ignored, as they ignore it.
// Throws Error when there are fewer or one lies outside 0-15.
Palette read_palette_text(std::string_view text);
// The suite's own layout: "%2d %2d %2d" and CR LF, a line per colour.
std::string palette_text(const Palette& palette);

// "GIMP Palette" (after a UTF-8 byte-order mark, if any, as some editors
// write one), then "R G B name" lines of 0-255; exactly 16 colours.
Palette read_gpl(std::string_view text);
// Whether a text begins as a GIMP palette does.
bool is_gpl(std::string_view text);
std::string gpl_text(const Palette& palette, const std::string& name);

}  // namespace vkchip
