/*
 * Turns the image records of a chip bank into one pixel sheet and back, using the drawing library
 * as the codec. Each chip passes through the same 16x16 corner at 0,0 of the screen: a record is
 * put there and read off pixel by pixel, or pixels are set there and taken as a record. That
 * corner is overwritten for each chip. Both directions place cells with the same layout
 * arithmetic, which keeps them inverse to each other.
 */
#include "tools/vkchip/chips.h"

#include <cstring>

#include "platform/graphics.h"

namespace vkchip {

unsigned record_size() { return vk::imagesize(0, 0, chip_side - 1, chip_side - 1); }

int bank_chips(std::size_t bytes) {
    for (int chips : {game_chips, rpg_chips})
        if (bytes == static_cast<std::size_t>(chips) * record_size()) return chips;
    return 0;
}

Layout default_layout(int chips) { return chips == rpg_chips ? Layout::sheet : Layout::rows; }

const char* layout_name(Layout layout) { return layout == Layout::rows ? "rows" : "sheet"; }

Size sheet_size(Layout layout, int chips) {
    // Rounded up to whole rows: 256 chips need 26 rows, so 416 pixels of height.
    if (layout == Layout::rows) return {10 * chip_side, (chips + 9) / 10 * chip_side};
    return {(chips + 15) / 16 * chip_side, 16 * chip_side};
}

// Chip 37 lies at 112,48 in rows and at 32,80 in sheet.
Point chip_cell(Layout layout, int n) {
    if (layout == Layout::rows) return {n % 10 * chip_side, n / 10 * chip_side};
    return {n / 16 * chip_side, n % 16 * chip_side};
}

Sheet bank_to_sheet(std::string_view bank, Layout layout) {
    // Any other size counts as 0 chips and yields a sheet without pixels, not an error, so callers
    // check the size first.
    const int chips = bank_chips(bank.size());
    const Size size = sheet_size(layout, chips);
    Sheet sheet{size.width, size.height, std::vector<uint8_t>(static_cast<std::size_t>(size.width) * size.height, 0)};
    for (int n = 0; n < chips; ++n) {
        const auto* rec = reinterpret_cast<const uint8_t*>(bank.data()) + static_cast<std::size_t>(n) * record_size();
        // The record starts with width and height less one, low byte first, so a chip reads 15 and
        // 15.
        const int w = rec[0] | rec[1] << 8, h = rec[2] | rec[3] << 8;
        if (w != chip_side - 1 || h != chip_side - 1)
            throw Error("chip " + std::to_string(n) + " is not a 16x16 picture (its record says " +
                        std::to_string(w + 1) + "x" + std::to_string(h + 1) + ")");
        vk::putimage(0, 0, rec, vk::COPY_PUT);
        const Point cell = chip_cell(layout, n);
        for (int y = 0; y < chip_side; ++y)
            for (int x = 0; x < chip_side; ++x)
                sheet.pixels[static_cast<std::size_t>(cell.y + y) * sheet.width + cell.x + x] =
                    static_cast<uint8_t>(vk::getpixel(x, y));
    }
    return sheet;
}

std::string sheet_to_bank(const Sheet& sheet, Layout layout, int chips, std::string_view old) {
    std::string bank(static_cast<std::size_t>(chips) * record_size(), '\0');
    if (old.size() == bank.size()) bank = old;
    for (int n = 0; n < chips; ++n) {
        const Point cell = chip_cell(layout, n);
        for (int y = 0; y < chip_side; ++y)
            for (int x = 0; x < chip_side; ++x) vk::putpixel(x, y, sheet.at(cell.x + x, cell.y + y));
        vk::getimage(0, 0, chip_side - 1, chip_side - 1, bank.data() + static_cast<std::size_t>(n) * record_size());
    }
    return bank;
}

}  // namespace vkchip
