// Any bytes as "c_chip.c16": every whole record with a 16x16 header lands on
// the sheet and, below 40, in its buffer, exactly; every other chip is a
// plain colour-0 cell; page 0 is active afterwards, and drawing any chip
// number reads and writes nothing outside the buffers and the screen.
#include <cstring>
#include <vector>

#include "platform/graphics.h"
#include "rpgkit/chips.h"
#include "tests/rpgkit/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace rpgkit_fuzz;
    vk::Device& d = run().device();
    const InFolder here;
    write_file("c_chip.c16", data, size);
    std::memset(d.page, 0, sizeof d.page);
    rpgkit::image_free();
    rpgkit::image_alloc();
    rpgkit::c_load();
    check(d.active_page == 0, "page 0 active after c_load");

    const unsigned chip = vk::imagesize(0, 0, 15, 15);
    std::vector<uint8_t> blank(chip, 0), cell(chip, 0);
    blank[0] = blank[2] = 15;
    for (int n = 0; n < rpgkit::chip_count; ++n) {
        const uint8_t* rec = data + static_cast<std::size_t>(n) * chip;
        const bool taken = (n + 1) * static_cast<std::size_t>(chip) <= size && rec[0] == 15 && rec[1] == 0 &&
                           rec[2] == 15 && rec[3] == 0;
        const uint8_t* want = taken ? rec : blank.data();
        vk::setactivepage(1);
        vk::getimage(16 * (n / 16), 16 * (n % 16), 16 * (n / 16) + 15, 16 * (n % 16) + 15, cell.data());
        vk::setactivepage(0);
        check(std::memcmp(cell.data(), want, chip - 2) == 0, "the sheet holds each chip the file holds whole");
        if (n < rpgkit::image_count)
            check(std::memcmp(rpgkit::image[n].get(), want, taken ? chip : chip - 2) == 0,
                  "the buffers hold chips 0-39 as read");
    }

    // Chip numbers from the input, off the sheet too.
    for (std::size_t k = 0; k + 1 < size && k < 16; k += 2) {
        int16_t ban;
        std::memcpy(&ban, data + k, 2);
        rpgkit::c_oki(0, 0, ban);
        rpgkit::c_put(1, 0, ban);
        check(d.active_page == 0, "page 0 active after drawing");
        if (ban < 0 || ban >= rpgkit::chip_count) {
            vk::getimage(0, 0, 15, 15, cell.data());
            check(std::memcmp(cell.data(), blank.data(), chip - 2) == 0, "a number off the sheet draws colour 0");
        }
    }
    return 0;
}
