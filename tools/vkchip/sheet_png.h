// Chip sheets as PNG files, through libpng.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/vkchip/chips.h"
#include "tools/vkchip/palette.h"

namespace vkchip {

// A decoded PNG: palette indexes, one byte a pixel, and the file's own
// palette (red, green, blue triples) for an indexed file; else red, green,
// blue, alpha, four bytes a pixel (grey taken as RGB, no alpha as opaque).
struct Picture {
    int width = 0;
    int height = 0;
    bool indexed = false;
    std::vector<uint8_t> data;
    std::vector<uint8_t> colours;
    // The palette is still the one write_png gave it, colour n at index n:
    // the file keeps write_png's record of it, which an editor that changes
    // the palette drops (it is unsafe to copy) or no longer matches.
    bool palette_as_written = false;
};

// No chip sheet is larger: anything beyond is refused before it is read.
constexpr int max_sheet_side = 1024;

// Whether the bytes begin as a PNG file does.
bool is_png(std::string_view bytes);

// Throws Error for a damaged or truncated file, one with 16-bit channels,
// or one larger than max_sheet_side either way.
Picture read_png(std::string_view bytes);

// An indexed PNG of 4 bits a pixel whose palette is the 16 colours at v x 17,
// with a private chunk that records that palette, so that a sheet read
// back can tell that its palette order is still the colour numbers'.
std::string write_png(const Sheet& sheet, const Palette& palette);

}  // namespace vkchip
