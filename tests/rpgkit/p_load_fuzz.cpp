// Any bytes as "palett.plt", through both loaders: chartab's sets a run of
// colours from colour 0 up and leaves the rest; itemtab's sets the same
// colours from 1 up and never colour 0. Found without a second parser: a
// colour the file sets comes out the same from two different start palettes.
#include <array>
#include <cstring>

#include "platform/graphics.h"
#include "rpgkit/chips.h"
#include "tests/rpgkit/fuzz_support.h"

namespace {

using Palette = std::array<std::array<uint8_t, 3>, 16>;

Palette loaded(void (*load)(), int start) {
    vk::Device& d = rpgkit_fuzz::run().device();
    for (int i = 0; i < 16; ++i) vk::setrgbpalette(i, (i + start) % 16, (i * 3 + start) % 16, (15 - i + start) % 16);
    load();
    Palette p;
    std::memcpy(p.data(), d.palette, sizeof d.palette);
    return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using rpgkit_fuzz::check;
    const rpgkit_fuzz::InFolder here;
    rpgkit_fuzz::write_file("palett.plt", data, size);
    const Palette with_a = loaded(rpgkit::p_load_with0, 0), with_b = loaded(rpgkit::p_load_with0, 5);
    const Palette keep_a = loaded(rpgkit::p_load_keep0, 0), keep_b = loaded(rpgkit::p_load_keep0, 5);
    const Palette start_a = loaded([] {}, 0), start_b = loaded([] {}, 5);
    int set = 0;
    while (set < 16 && with_a[set] == with_b[set]) ++set;
    for (int i = 0; i < 16; ++i) {
        if (i >= set) check(with_a[i] == start_a[i] && with_b[i] == start_b[i], "a short file leaves the rest");
        if (i >= 1) check(keep_a[i] == with_a[i] && keep_b[i] == with_b[i], "both loaders agree from colour 1 up");
        for (uint8_t v : with_a[i]) check(v <= 15, "intensities 0-15");
    }
    check(keep_a[0] == start_a[0] && keep_b[0] == start_b[0], "itemtab's loader keeps colour 0");
    return 0;
}
