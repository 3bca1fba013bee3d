// Fuzzes the import of a PNG sheet. Whatever the bytes, reading fails, if
// at all, only with a message; a sheet that is accepted imports to a bank
// whose chips are its cells, and that bank exports to an indexed PNG that
// imports back to the very same bytes.
//
// An input that begins with "SHEET" is not read as a PNG: the rest gives
// the pixels of a sound PNG of a chip sheet's size, made by libpng, so that
// the checks of accepted sheets see far more sheets than mutated PNG bytes,
// whose checksums rarely survive, would give them.
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "platform/graphics.h"
#include "platform/screen.h"
#include "tests/support/fuzz.h"
#include "tools/vkchip/sheet_import.h"

namespace {

using namespace vkchip;
using vk_fuzz::check;

// The colours an RGB sheet is matched against: colour n is n, 15 - n, n / 2.
Palette fuzz_palette() {
    Palette p{};
    for (int n = 0; n < 16; ++n) p[n] = {n, 15 - n, n / 2};
    return p;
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

// A PNG of one of the four sheet sizes: byte 0 picks the size, byte 1 the
// kind (indexed in the palette's order, indexed reversed, RGB, RGBA), the
// rest the colour numbers, cycled; 16 stands for a colour not in the palette.
struct Made {
    int kind = -1;
    std::vector<uint8_t> drawn;  // the colour numbers, 16 for the colour not in the palette
};

std::string made_sheet(const uint8_t* data, std::size_t size, const Palette& palette, Made& made) {
    static const Size sizes[] = {{160, 160}, {160, 416}, {112, 256}, {256, 256}};
    if (size < 3) return {};
    const Size s = sizes[data[0] % 4];
    const int kind = made.kind = data[1] % 4;
    data += 2;
    size -= 2;
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(s.width);
    img.height = static_cast<png_uint_32>(s.height);
    const std::size_t count = static_cast<std::size_t>(s.width) * s.height;
    std::vector<uint8_t> map, pixels;
    auto rgb = [&](int n) -> std::vector<uint8_t> {
        if (n == 16) return {1, 2, 3};
        return {uint8_t(to_8bit(palette[n].r)), uint8_t(to_8bit(palette[n].g)), uint8_t(to_8bit(palette[n].b))};
    };
    if (kind < 2) {
        img.format = PNG_FORMAT_RGB_COLORMAP;
        img.colormap_entries = 17;
        for (int i = 0; i < 17; ++i) {
            const std::vector<uint8_t> c = rgb(kind == 0 || i == 16 ? i : 15 - i);
            map.insert(map.end(), c.begin(), c.end());
        }
        for (std::size_t i = 0; i < count; ++i) {
            const int n = data[i % size] % 17;
            made.drawn.push_back(static_cast<uint8_t>(n));
            pixels.push_back(static_cast<uint8_t>(kind == 0 || n == 16 ? n : 15 - n));
        }
    } else {
        img.format = kind == 2 ? PNG_FORMAT_RGB : PNG_FORMAT_RGBA;
        for (std::size_t i = 0; i < count; ++i) {
            made.drawn.push_back(static_cast<uint8_t>(data[i % size] % 17));
            const std::vector<uint8_t> c = rgb(made.drawn.back());
            pixels.insert(pixels.end(), c.begin(), c.end());
            if (kind == 3) pixels.push_back(0xFF);
        }
    }
    png_alloc_size_t bytes = 0;
    if (!png_image_write_get_memory_size(img, bytes, 0, pixels.data(), 0, map.empty() ? nullptr : map.data()))
        return {};
    std::string png(bytes, '\0');
    if (!png_image_write_to_memory(&img, png.data(), &bytes, 0, pixels.data(), 0, map.empty() ? nullptr : map.data()))
        return {};
    png.resize(bytes);
    return png;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static vk::OffScreen screen;  // the chips are drawn on it
    static const bool started = [] {
        int driver = vk::DETECT, mode = 0;
        vk::initgraph(&driver, &mode, "");
        return true;
    }();
    (void)started;
    static const Palette palette = fuzz_palette();

    Made made;
    const bool making = size >= 5 && std::memcmp(data, "SHEET", 5) == 0;
    const std::string sheet_png = making ? made_sheet(data + 5, size - 5, palette, made) : std::string();
    if (making && sheet_png.empty()) return 0;
    const std::string_view input =
        making ? std::string_view(sheet_png) : std::string_view(reinterpret_cast<const char*>(data), size);
    const bool off_palette = std::find(made.drawn.begin(), made.drawn.end(), 16) != made.drawn.end();

    Picture pic;
    Layout layout;
    int chips;
    try {
        pic = read_png(input);
        std::tie(layout, chips) = sheet_kind({pic.width, pic.height}, std::nullopt);
    } catch (const Error&) {
        return 0;
    }
    check(pic.width <= max_sheet_side && pic.height <= max_sheet_side, "an oversized picture was read");
    check(!making || !pic.palette_as_written, "a sheet made elsewhere is not taken for an export");
    if (pic.palette_as_written)
        check(pic.indexed && pic.colours.size() == 48, "a palette as written is an indexed sheet's 16 colours");
    check(pic.data.size() == static_cast<std::size_t>(pic.width) * pic.height * (pic.indexed ? 1 : 4),
          "the pixels fill the picture");
    // Taken by its indexes as they stand, and checked against the palette.
    for (const Palette* with : {static_cast<const Palette*>(nullptr), &palette}) {
        Sheet sheet;
        // What a sheet made here must give: with the palette, the colours drawn; without it, the
        // indexes of a sheet in the palette's order. A colour not in the palette is refused.
        const bool known = making && (with || made.kind == 0);
        try {
            sheet = colour_numbers(pic, with, "the fuzz palette");
        } catch (const Error&) {
            check(!known || off_palette, "a sheet drawn in the palette's colours was refused");
            continue;
        }
        if (known)
            check(!off_palette && sheet.pixels == made.drawn, "a sheet gives the colour numbers it was drawn in");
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
        check(again.indexed && again.width == sheet.width && again.height == sheet.height,
              "the export is an indexed sheet");
        check(again.data == exported.pixels, "the export's indexes are its colour numbers");
        check(indexes_agree(again, palette), "the export's palette is the palette");
        check(again.palette_as_written, "the export is known for one whose palette is as written");
        const Sheet reread = colour_numbers(again, &palette, "the fuzz palette");
        check(sheet_to_bank(reread, layout, chips, bank) == bank, "export then import gives back the same bank");
    }
    return 0;
}
