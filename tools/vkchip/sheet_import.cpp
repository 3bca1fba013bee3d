#include "tools/vkchip/sheet_import.h"

#include <cstdio>

namespace vkchip {
namespace {

std::string hex_colour(const uint8_t* rgba) {
    char s[12];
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

Sheet colour_numbers(const Picture& pic, const Palette& palette, const std::string& palette_name) {
    Sheet sheet{pic.width, pic.height, std::vector<uint8_t>(pic.data.size() / (pic.indexed ? 1 : 4))};
    for (std::size_t i = 0; i < sheet.pixels.size(); ++i) {
        if (pic.indexed) {
            if (pic.data[i] > 15)
                throw Error(pixel_at(pic, i) + " has colour index " + std::to_string(pic.data[i]) +
                            ": more than 16 colours, a chip has colours 0-15");
            sheet.pixels[i] = pic.data[i];
            continue;
        }
        const uint8_t* p = &pic.data[4 * i];
        int found = -1;
        for (int n = 0; n < 16 && found < 0 && p[3] == 0xFF; ++n)
            if (p[0] == to_8bit(palette[n].r) && p[1] == to_8bit(palette[n].g) && p[2] == to_8bit(palette[n].b)) found = n;
        if (found < 0)
            throw Error(pixel_at(pic, i) + " has colour " + hex_colour(p) + ", which is not one of the 16 colours of " +
                        palette_name);
        sheet.pixels[i] = static_cast<uint8_t>(found);
    }
    return sheet;
}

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
