/*
 * Turns a decoded picture into a sheet of colour numbers 0-15, and tells from a sheet's size which
 * layout and how many chips it has. colour_numbers keeps a picture's own indexes when there is no
 * palette or indexes_agree finds them in step with it, and otherwise looks the colours up in the
 * palette. Nothing is approximated: a pixel without an exact match raises an Error that names its
 * place and colour.
 */
#include "tools/vkchip/sheet_import.h"

#include <algorithm>
#include <cstdio>

namespace vkchip {
namespace {

std::string hex_colour(const uint8_t* rgba) {
    char s[12];
    // Alpha is shown only when it is not full, since it is then a reason why the colour matched
    // nothing.
    if (rgba[3] == 0xFF) std::snprintf(s, sizeof s, "#%02X%02X%02X", rgba[0], rgba[1], rgba[2]);
    else std::snprintf(s, sizeof s, "#%02X%02X%02X%02X", rgba[0], rgba[1], rgba[2], rgba[3]);
    return s;
}

std::string pixel_at(const Picture& pic, std::size_t i) {
    return "pixel (" + std::to_string(i % pic.width) + ", " + std::to_string(i / pic.width) + ")";
}

}  // namespace

std::pair<Layout, int> sheet_kind(Size size, std::optional<Layout> wanted) {
    std::string sizes;
    for (Layout layout : {Layout::rows, Layout::sheet}) {
        // A wanted layout narrows the search and the sizes listed in the error alike.
        if (wanted && *wanted != layout) continue;
        for (int chips : {game_chips, rpg_chips}) {
            const Size s = sheet_size(layout, chips);
            if (s == size) return {layout, chips};
            sizes += (sizes.empty() ? "" : ", ") + std::to_string(s.width) + "x" + std::to_string(s.height) + " (" +
                     std::to_string(chips) + " chips, " + layout_name(layout) + ")";
        }
    }
    throw Error("wrong sheet size " + std::to_string(size.width) + "x" + std::to_string(size.height) +
                "; a chip sheet is " + sizes);
}

bool indexes_agree(const Picture& pic, const Palette& palette) {
    bool used[256] = {};
    for (uint8_t i : pic.data) used[i] = true;
    for (int i = 0; i < 256; ++i) {
        // Only indexes in use count, so spare entries of the picture's palette may differ.
        if (!used[i]) continue;
        if (i > 15 || pic.colours.size() < 3u * i + 3) return false;
        const uint8_t* p = &pic.colours[3 * i];
        if (p[0] != to_8bit(palette[i].r) || p[1] != to_8bit(palette[i].g) || p[2] != to_8bit(palette[i].b))
            return false;
    }
    return true;
}

Sheet colour_numbers(const Picture& pic, const Palette* palette, const std::string& palette_name) {
    // Indexes are preferred because they keep apart two numbers that share a colour; matching by
    // colour would merge them into the lower one.
    const bool by_index = pic.indexed && (!palette || indexes_agree(pic, *palette));
    if (!by_index && !palette)
        throw Error("is an RGB picture: it needs the palette its colours come from (--palette PALETTE)");
    Sheet sheet{pic.width, pic.height, std::vector<uint8_t>(pic.data.size() / (pic.indexed ? 1 : 4))};
    for (std::size_t i = 0; i < sheet.pixels.size(); ++i) {
        if (by_index) {
            // This can fail only without a palette, as indexes_agree has already refused indexes
            // above 15.
            if (pic.data[i] > 15)
                throw Error(pixel_at(pic, i) + " has colour index " + std::to_string(pic.data[i]) +
                            ": more than 16 colours, a chip has colours 0-15");
            sheet.pixels[i] = pic.data[i];
            continue;
        }
        uint8_t rgba[4] = {0, 0, 0, 0xFF};
        if (!pic.indexed) {
            std::copy_n(&pic.data[4 * i], 4, rgba);
        } else if (pic.colours.size() >= 3u * pic.data[i] + 3) {
            std::copy_n(&pic.colours[3u * pic.data[i]], 3, rgba);
        } else {
            throw Error(pixel_at(pic, i) + " has colour index " + std::to_string(pic.data[i]) +
                        ", which the file's own palette does not hold");
        }
        int found = -1;
        // A pixel that is not fully opaque matches nothing, and of equal palette colours the
        // lowest number wins.
        for (int n = 0; n < 16 && found < 0 && rgba[3] == 0xFF; ++n)
            if (rgba[0] == to_8bit((*palette)[n].r) && rgba[1] == to_8bit((*palette)[n].g) &&
                rgba[2] == to_8bit((*palette)[n].b))
                found = n;
        if (found < 0)
            throw Error(pixel_at(pic, i) + " has colour " + hex_colour(rgba) +
                        ", which is not one of the 16 colours of " + palette_name);
        sheet.pixels[i] = static_cast<uint8_t>(found);
    }
    return sheet;
}

// Pairs a repeated colour with its lowest twin, the number colour_numbers picks when it matches by
// colour: if 2, 5 and 9 are equal, the pairs are (2, 5) and (2, 9).
std::vector<std::pair<int, int>> same_colours(const Palette& palette) {
    std::vector<std::pair<int, int>> pairs;
    for (int n = 1; n < 16; ++n)
        for (int m = 0; m < n; ++m)
            if (palette[m] == palette[n]) {
                pairs.emplace_back(m, n);
                break;
            }
    return pairs;
}

}  // namespace vkchip
