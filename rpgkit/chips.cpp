// The palette, the chip bank and chip drawing of the RPG family.
#include "rpgkit/chips.h"

#include <cstring>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/item_reader.h"

namespace rpgkit {

using vk::getimage;
using vk::imagesize;
using vk::putimage;
using vk::setactivepage;

std::unique_ptr<uint8_t[]> image[image_count + 1];

namespace {

unsigned chip_size() { return imagesize(0, 0, 15, 15); }

// A plain colour-0 16x16 record: the header and all-zero planes.
std::unique_ptr<uint8_t[]> blank_chip() {
    auto chip = std::make_unique<uint8_t[]>(chip_size());
    chip[0] = 15;
    chip[2] = 15;
    return chip;
}

bool on_sheet(int16_t ban) { return ban >= 0 && ban < chip_count; }

// Whether a record's header describes a 16x16 cell: putimage trusts the
// header, so nothing else is drawn from a chip buffer.
bool is_chip(const uint8_t* rec) { return rec[0] == 15 && rec[1] == 0 && rec[2] == 15 && rec[3] == 0; }

// The chip's record, cut from the sheet of page 1 when it is not held in
// `image`; page 0 is active again afterwards.
std::unique_ptr<uint8_t[]> cut_from_sheet(int16_t ban) {
    auto chip = std::make_unique<uint8_t[]>(chip_size());
    setactivepage(1);
    const int left = 16 * (ban / 16), top = 16 * (ban % 16);
    getimage(left, top, left + 15, top + 15, chip.get());
    setactivepage(0);
    return chip;
}

void load_palette(bool with_colour0) {
    const vk::Loaded file = vk::load_file("palett.plt");
    if (!file.found) return;  // the start-up palette stays
    vk::ItemReader in(file.bytes);
    const auto triple = [&](int& r, int& g, int& b) { return in.number(r) && in.number(g) && in.number(b); };
    int r, g, b;
    int colour = 0;
    if (!with_colour0) colour = triple(r, g, b) ? 1 : 16;
    for (; colour < 16 && triple(r, g, b); ++colour) vk::setrgbpalette(colour, r, g, b);
}

}  // namespace

void image_alloc() {
    for (int i = 0; i < image_count; ++i) image[i] = blank_chip();
}

void image_free() {
    for (auto& chip : image) chip.reset();
}

void p_load_keep0() { load_palette(false); }
void p_load_with0() { load_palette(true); }

void c_load() {
    const unsigned size = chip_size();
    const vk::Loaded file = vk::load_file("c_chip.c16");
    if (!file.found) {  // missing, or a folder or anything else that is no regular file
        vk::printf("\a");
        return;
    }
    setactivepage(1);
    // Only whole records that describe a 16x16 cell are taken: a short or
    // damaged bank leaves the chips it does not hold plain.
    for (int n = 0; n < chip_count && (n + 1) * size <= file.bytes.size(); ++n) {
        const auto* record = reinterpret_cast<const uint8_t*>(file.bytes.data()) + n * size;
        if (!is_chip(record)) continue;
        if (n < image_count) std::memcpy(image[n].get(), record, size);
        putimage(16 * (n / 16), 16 * (n % 16), record, vk::COPY_PUT);
    }
    setactivepage(0);
}

void c_oki(int16_t x, int16_t y, int16_t ban) {
    if (!on_sheet(ban)) {
        putimage(16 * x, 16 * y, blank_chip().get(), vk::COPY_PUT);
    } else if (ban < image_count) {
        putimage(16 * x, 16 * y, image[ban].get(), vk::COPY_PUT);
    } else {
        putimage(16 * x, 16 * y, cut_from_sheet(ban).get(), vk::COPY_PUT);
    }
}

void cput(int16_t x, int16_t y, const uint8_t* imge) {
    if (!is_chip(imge)) return;  // the mask below is that of a 16x16 cell
    const unsigned size = chip_size();
    auto siro = std::make_unique<uint8_t[]>(size);
    std::memcpy(siro.get(), imge, 4);
    // Each row is four 2-byte plane slices; a mask bit is 1 where the
    // picture's pixel has colour 0.
    for (int row = 4; row <= 124; row += 8)
        for (int k = 0; k < 2; ++k) {
            const uint8_t m =
                static_cast<uint8_t>(~(imge[row + k] | imge[row + 2 + k] | imge[row + 4 + k] | imge[row + 6 + k]));
            for (int slice = 0; slice < 4; ++slice) siro[row + 2 * slice + k] = m;
        }
    putimage(16 * x, 16 * y, siro.get(), vk::AND_PUT);
    putimage(16 * x, 16 * y, imge, vk::OR_PUT);
}

void c_put(int16_t x, int16_t y, int16_t ban) {
    if (!on_sheet(ban)) {
        cput(x, y, blank_chip().get());
    } else if (ban < image_count) {
        cput(x, y, image[ban].get());
    } else {
        cput(x, y, cut_from_sheet(ban).get());
    }
}

}  // namespace rpgkit
