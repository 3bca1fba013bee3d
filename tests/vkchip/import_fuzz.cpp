// Fuzzes the import of a PNG sheet. Whatever the bytes, reading fails, if
// at all, only with a message; a sheet that is accepted imports to a bank
// whose chips are its cells, and that bank exports to an indexed PNG that
// imports back to the very same bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <tuple>

#include "platform/graphics.h"
#include "platform/harness/harness.h"
#include "tools/vkchip/sheet_import.h"

namespace {

using namespace vkchip;

// The colours an RGB sheet is matched against: colour n is n, 15 - n, n / 2.
Palette fuzz_palette() {
    Palette p{};
    for (int n = 0; n < 16; ++n) p[n] = {n, 15 - n, n / 2};
    return p;
}

void check(bool holds, const char* property) {
    if (holds) return;
    std::fprintf(stderr, "property broken: %s\n", property);
    std::abort();
}

// Chip n's cells of two sheets of one layout hold the same colours.
bool same_chips(const Sheet& a, const Sheet& b, Layout layout, int chips) {
    for (int n = 0; n < chips; ++n) {
        const Point cell = chip_cell(layout, n);
        for (int y = 0; y < chip_side; ++y)
            for (int x = 0; x < chip_side; ++x)
                if (a.at(cell.x + x, cell.y + y) != b.at(cell.x + x, cell.y + y)) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static vk::TestScreen screen;  // the chips are drawn on it off-screen
    static const bool started = [] {
        int driver = vk::DETECT, mode = 0;
        vk::initgraph(&driver, &mode, "");
        return true;
    }();
    (void)started;
    static const Palette palette = fuzz_palette();

    Picture pic;
    Layout layout;
    int chips;
    try {
        pic = read_png({reinterpret_cast<const char*>(data), size});
        std::tie(layout, chips) = sheet_kind({pic.width, pic.height}, std::nullopt);
    } catch (const Error&) {
        return 0;
    }
    check(pic.width <= max_sheet_side && pic.height <= max_sheet_side, "an oversized picture was read");
    check(pic.data.size() == static_cast<std::size_t>(pic.width) * pic.height * (pic.indexed ? 1 : 4),
          "the pixels fill the picture");
    // Taken by its indexes as they stand, and checked against the palette.
    for (const Palette* with : {static_cast<const Palette*>(nullptr), &palette}) {
        Sheet sheet;
        try {
            sheet = colour_numbers(pic, with, "the fuzz palette");
        } catch (const Error&) {
            continue;
        }
        check(pic.indexed || with, "an RGB sheet needs a palette");
        for (std::size_t i = 0; i < sheet.pixels.size(); ++i) {
            check(sheet.pixels[i] < 16, "colour numbers are 0-15");
            if (!pic.indexed) check(pic.data[4 * i + 3] == 0xFF, "an RGB sheet's pixels are opaque");
        }
        if (pic.indexed && with && indexes_agree(pic, palette))
            check(sheet.pixels == pic.data, "indexes that agree with the palette are the colour numbers");

        const std::string bank = sheet_to_bank(sheet, layout, chips, {});
        check(bank_chips(bank.size()) == chips, "the bank holds the sheet's chips");
        const Sheet exported = bank_to_sheet(bank, layout);
        check(exported.width == sheet.width && exported.height == sheet.height, "the bank exports to the sheet's size");
        check(same_chips(exported, sheet, layout, chips), "every chip exports as it was drawn");

        const Picture again = read_png(write_png(exported, palette));
        check(again.indexed && again.width == sheet.width && again.height == sheet.height, "the export is an indexed sheet");
        check(again.data == exported.pixels, "the export's indexes are its colour numbers");
        check(indexes_agree(again, palette), "the export's palette is the palette");
        const Sheet reread = colour_numbers(again, &palette, "the fuzz palette");
        check(sheet_to_bank(reread, layout, chips, bank) == bank, "export then import gives back the same bank");
    }
    return 0;
}
