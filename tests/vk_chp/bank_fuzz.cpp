// Any bytes as "veskchip.dat" and as "paleet.dat", the input's first byte
// saying which. Bank: every whole record is taken byte for byte (one that
// cannot be drawn too), the chips the file lacks stay blank, and the save
// straight after writes 100 records: the loaded ones unchanged, the current
// chip as its picture; saved again after loading, the file stays the same.
// Palette: what is saved loads back the same.
#include <cstring>
#include <string>

#include "tests/support/fuzz_screen.h"
#include "vk_chp/vk_chp.h"

namespace {

constexpr std::size_t record = 134;

void bank(const uint8_t* data, std::size_t size) {
    using vk_fuzz::check;
    vk_fuzz::write_file("veskchip.dat", data, size);
    vk_chp::c_alloc();
    const std::vector<uint8_t> blank = vk_chp::image[0];
    vk_chp::c_b = 0;
    check(vk_chp::c_load(), "a file is loaded");
    for (std::size_t n = 0; n < vk_chp::chip_count; ++n) {
        const bool whole = record * (n + 1) <= size;
        check(whole ? std::memcmp(vk_chp::image[n].data(), data + record * n, record) == 0 : vk_chp::image[n] == blank,
              "a chip is its whole record, or blank");
    }
    vk_chp::hyouzi_a();
    vk_chp::c_save();
    const std::string saved = vk_fuzz::read_file("veskchip.dat");
    check(saved.size() == record * vk_chp::chip_count, "the bank keeps its 100 records");
    for (std::size_t n = 0; n < vk_chp::chip_count; ++n) {
        const std::string_view got(saved.data() + record * n, record);
        const bool whole = record * (n + 1) <= size;
        const bool square = whole && data[record * n] == 15 && data[record * n + 1] == 0 &&
                            data[record * n + 2] == 15 && data[record * n + 3] == 0;
        const bool drawable = whole && vk::image_fits(data + record * n, record);
        if (n > 0 || square || (whole && !drawable))
            check(got == (whole ? std::string_view(reinterpret_cast<const char*>(data) + record * n, record)
                                : std::string_view(reinterpret_cast<const char*>(blank.data()), record)),
                  "a chip not edited is saved as it was loaded");
    }
    check(vk_chp::c_load(), "the saved file is loaded");
    vk_chp::c_save();
    check(vk_fuzz::read_file("veskchip.dat") == saved, "what is saved loads back the same");
}

void palette(const uint8_t* data, std::size_t size) {
    using vk_fuzz::check;
    vk_fuzz::write_file("paleet.dat", data, size);
    for (auto& c : vk_chp::rgb) c[0] = c[1] = c[2] = 3;
    vk_chp::p_load();
    int16_t first[16][3];
    std::memcpy(first, vk_chp::rgb, sizeof first);
    vk_chp::p_save();
    for (auto& c : vk_chp::rgb) c[0] = c[1] = c[2] = 9;
    vk_chp::p_load();
    check(std::memcmp(first, vk_chp::rgb, sizeof first) == 0, "what is saved loads back the same");
    for (int i = 0; i < 16; ++i)
        for (int k = 0; k < 3; ++k) check(vk_fuzz::run().device().palette[i][k] <= 15, "intensities 0-15");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    vk_fuzz::run();
    if (size == 0) return 0;
    if (data[0] & 1) palette(data + 1, size - 1);
    else bank(data + 1, size - 1);
    return 0;
}
