// Any bytes as "veskchip.c16" and as "palett.plt". Chips: every whole
// record that can be drawn is taken byte for byte, every other chip stays
// blank, and every chip draws without reading past its record. Palette:
// p_load(0) sets a run of colours from 0 up and p_load(1) from 1 up, the
// same run from two different start palettes, and leaves the rest; the
// input's first byte says which file it is.
#include <array>
#include <cstring>

#include "tests/support/fuzz_screen.h"
#include "vesk/vesk.h"

namespace {

using Palette = std::array<std::array<uint8_t, 3>, 16>;

Palette loaded(int bak, int start) {
    const vk::Device& d = vk_fuzz::run().device();
    for (int i = 0; i < 16; ++i) vesk::setrgbpalette(i, (i + start) % 16, (i * 3 + start) % 16, (15 - i + start) % 16);
    if (bak >= 0) vesk::p_load(bak);
    Palette p;
    std::memcpy(p.data(), d.palette, sizeof d.palette);
    return p;
}

void palette(const uint8_t* data, std::size_t size) {
    using vk_fuzz::check;
    vk_fuzz::write_file("palett.plt", data, size);
    const Palette start_a = loaded(-1, 0), start_b = loaded(-1, 5);
    for (int bak : {0, 1}) {
        const Palette a = loaded(bak, 0), b = loaded(bak, 5);
        int set = bak;
        while (set < 16 && a[set] == b[set]) ++set;
        for (int i = 0; i < 16; ++i)
            if (i < bak || i >= set)
                check(a[i] == start_a[i] && b[i] == start_b[i], "colours the file does not give stay");
    }
}

void chips(const uint8_t* data, std::size_t size) {
    using vk_fuzz::check;
    vk_fuzz::write_file("veskchip.c16", data, size);
    vesk::image_free();
    vesk::image_alloc();
    const std::vector<uint8_t> blank(vesk::image[0].get(), vesk::image[0].get() + 134);
    vesk::c_load();
    for (std::size_t n = 0; n < vesk::chip_count; ++n) {
        const uint8_t* chip = vesk::image[n].get();
        const uint8_t* record = data + 134 * n;
        const bool whole = 134 * (n + 1) <= size;
        const bool taken = whole && vk::image_fits(record, 134);
        check(std::memcmp(chip, taken ? record : blank.data(), 134) == 0, "a chip is its record or blank");
        vesk::cput(static_cast<int>(n % 40), static_cast<int>(n / 40), chip);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    vk_fuzz::run();
    if (size == 0) return 0;
    if (data[0] & 1) palette(data + 1, size - 1);
    else chips(data + 1, size - 1);
    return 0;
}
