// What the toolkit's tests share: chip pictures that tell the chips apart,
// and a headless screen with the graphics open and the chip buffers
// allocated, in a private folder as the current directory.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/console.h"
#include "platform/graphics.h"
#include "platform/harness/harness.h"
#include "platform/sjis.h"
#include "rpgkit/chips.h"
#include "tests/support/chips.h"
#include "tests/support/files.h"
#include "tests/support/readings.h"

namespace rpgkit_test {

using vk_test::chip_record;
using vk_test::Picture;
using vk_test::read_file;
using vk_test::record_size;
using vk_test::write_file;

// Chip n's own picture: differs from every other chip's and uses every colour.
inline Picture sample(int n) { return vk_test::golden_chip(n); }

inline std::string sample_bank(int chips) { return vk_test::chip_bank(chips, sample); }

// The start of an RPG program: graphics open, chip buffers allocated.
class Kit : public ::testing::Test {
protected:
    vk_test::WorkDir folder;
    vk::TestScreen screen;

    Kit() {
        int driver = vk::DETECT, mode = 0;
        vk::initgraph(&driver, &mode, "");
        rpgkit::image_alloc();
    }
    ~Kit() override {
        rpgkit::image_free();
        vk::closegraph();
    }

    int px(int page, int x, int y) const { return screen.device().page[page][y][x]; }

    // Where the 16x16 cell with top left pixel (left, top) of `page`
    // differs from `pic`.
    ::testing::AssertionResult cell_is(int page, int left, int top, const Picture& pic) const {
        for (int r = 0; r < 16; ++r)
            for (int c = 0; c < 16; ++c)
                if (px(page, left + c, top + r) != pic(c, r))
                    return ::testing::AssertionFailure()
                           << "page " << page << " pixel (" << left + c << ", " << top + r << ") is "
                           << px(page, left + c, top + r) << ", expected " << pic(c, r);
        return ::testing::AssertionSuccess();
    }

    int beeps() { return vk_test::beeps(screen.trace()); }
};

inline const Picture blank = [](int, int) { return 0; };

}  // namespace rpgkit_test
