// Shared pieces of the chip editor's tests: its sample chips and palette,
// screen readings, the editor run in-process.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/harness/harness.h"
#include "tests/support/chips.h"
#include "tests/support/files.h"
#include "tests/support/readings.h"
#include "vk_chp/vk_chp.h"

namespace vk_chp_test {

using vk_test::cells;
using vk_test::Picture;
using vk_test::read_file;
using vk_test::record_size;
using vk_test::write_file;

inline std::string record(const Picture& pic, uint8_t tail = 0) { return vk_test::chip_record(pic, tail); }

// A picture that differs from chip to chip and uses every colour.
inline Picture sample(int n) {
    return [n](int c, int r) { return (n + c + 3 * r + (c * r) % 5) % 16; };
}

inline std::string sample_bank(int chips = 100) {
    return vk_test::chip_bank(chips, sample, [](int n) { return static_cast<uint8_t>(0xA0 + n % 16); });
}

// A palette file whose colour i is i, 15 - i, i / 2.
inline std::string sample_palette() {
    return vk_test::palette_text(
        16, [](int i) { return std::to_string(i) + " " + std::to_string(15 - i) + " " + std::to_string(i / 2); });
}

inline ::testing::AssertionResult same_bytes(const std::string& got, const std::string& want) {
    return vk_test::same_bytes(got, want, record_size);
}

// The editor in-process on a headless screen, its globals reset.
class Editor : public ::testing::Test {
protected:
    vk_test::WorkDir folder;
    vk::TestScreen screen;

    Editor() {
        vk_chp::c_b = 0;
        vk_chp::p_ban = 0;
        vk_chp::iro = 7;
        vk_chp::x = vk_chp::y = 1;
    }

    // Starts with the sample bank and palette unless a test made its own files.
    void start() {
        if (!std::filesystem::exists("veskchip.dat")) write_file("veskchip.dat", sample_bank());
        if (!std::filesystem::exists("paleet.dat")) write_file("paleet.dat", sample_palette());
        vk_chp::start();
    }

    // Types the keys and runs the key loop until its a, and a second a when
    // unsaved edits held the first.
    void run(const std::string& keys) {
        screen.type(keys + "a");
        try {
            vk_chp::key_loop();
        } catch (const vk::OutOfKeys&) {
            if (screen.device().quit_held_pid == 0) throw;
            screen.type("a");
            vk_chp::key_loop();
        }
    }

    int px(int x, int y) const { return screen.device().page[0][y][x]; }
    // Pixel (c, r), 0-based, of the preview, the working copy.
    int work(int c, int r) const { return px(301 + c, 21 + r); }

    std::string cells(int col, int row, int n) const { return vk_test::cells(screen.device(), col, row, n); }

    int beeps() { return vk_test::beeps(screen.trace()); }

    // Where the working copy differs from `pic`, or from its own grid.
    ::testing::AssertionResult shows(const Picture& pic) const {
        for (int r = 0; r < 16; ++r)
            for (int c = 0; c < 16; ++c) {
                if (work(c, r) != pic(c, r))
                    return ::testing::AssertionFailure() << "preview pixel (" << c << ", " << r << ") is " << work(c, r)
                                                         << ", expected " << pic(c, r);
                for (int i = 0; i < 15; ++i)
                    for (int j = 0; j < 15; ++j)
                        if (px(16 * (c + 1) + 1 + j, 16 * (r + 1) + i) != pic(c, r))
                            return ::testing::AssertionFailure()
                                   << "grid block (" << c << ", " << r << ") differs from its preview pixel";
            }
        return ::testing::AssertionSuccess();
    }

    // Where chip n of the overview differs from `pic`.
    ::testing::AssertionResult overview(int n, const Picture& pic) const {
        const int left = 416 + 48 * (n / 20), top = 16 + 16 * (n % 20);
        for (int r = 0; r < 16; ++r)
            for (int c = 0; c < 16; ++c)
                if (px(left + c, top + r) != pic(c, r))
                    return ::testing::AssertionFailure()
                           << "overview chip " << n << " pixel (" << c << ", " << r << ") is " << px(left + c, top + r)
                           << ", expected " << pic(c, r);
        return ::testing::AssertionSuccess();
    }

    // The working copy as it is now, to compare against later.
    Picture snapshot() const {
        auto pixels = std::make_shared<std::vector<int>>();
        for (int r = 0; r < 16; ++r)
            for (int c = 0; c < 16; ++c) pixels->push_back(work(c, r));
        return [pixels](int c, int r) { return (*pixels)[r * 16 + c]; };
    }
};

}  // namespace vk_chp_test
