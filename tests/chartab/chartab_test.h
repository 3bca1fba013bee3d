// What the character editor's tests share: a chip bank whose chips can be
// read back off the screen, and the editor started in-process on a
// headless screen with its state reset, in a folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "chartab/chartab.h"
#include "platform/harness/harness.h"
#include "tests/support/chips.h"
#include "tests/support/files.h"
#include "tests/support/utf8.h"

namespace chartab_test {

// Chip n shows colour n % 16 in its left half and n / 16 in its right
// half, so chip_at reads the number back.
inline std::string chip_bank() {
    return vk_test::chip_bank(256, [](int n) { return [n](int c, int) { return c < 8 ? n % 16 : n / 16; }; });
}

// The chip drawn at grid cell (gx, gy) of `page`, or -1 when the cell
// holds no whole chip of the bank above.
inline int chip_at(const vk::Device& d, int gx, int gy, int page = 0) {
    const auto& p = d.page[page];
    const int left = p[16 * gy][16 * gx], right = p[16 * gy][16 * gx + 8];
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (p[16 * gy + y][16 * gx + x] != (x < 8 ? left : right)) return -1;
    return right * 16 + left;
}

using vk_test::read_file;
using vk_test::write_file;

inline int count(const std::string& s, const std::string& what) {
    int n = 0;
    for (std::size_t p = 0; (p = s.find(what, p)) != std::string::npos; p += what.size()) ++n;
    return n;
}

// One roster line of the defaults, as the saver writes it, with `name`.
inline std::string default_line(const char* name = "名無し") {
    rpgkit::data d{};
    std::strcpy(d.name, name);
    int16_t numbers[] = {0, 2, 1, 0, 0, 0, 1, 1, 2, 3, 1, 4, 9, 1, 2, 3, 4, 5, -1, -1, 0, 0};
    int i = 0;
    for (int16_t* f : rpgkit::fields(d)) *f = numbers[i++];
    return std::string(name) + " 0 2 1 0 0 0 1 1 2 3 1 4 9 1 2 3 4 5 -1 -1 0 0 " +
           std::to_string(rpgkit::check_number(d)) + "\n";
}

// The editor in-process: its folder holds the chip bank above (and
// whatever a test writes before start), its state starts at 0.
class Editor : public ::testing::Test {
protected:
    vk_test::WorkDir folder;
    vk::TestScreen screen;

    Editor() {
        std::memset(chartab::ch, 0, sizeof chartab::ch);
        chartab::ban = chartab::sol = chartab::doko = chartab::dore = chartab::k = 0;
        write_file("c_chip.c16", chip_bank());
    }

    void start() { ASSERT_TRUE(chartab::start()); }

    // One pass of the key loop for each key, as if each were typed alone.
    void press(const std::string& keys) {
        for (const vk::Key& key : vk::parse_keys(keys)) chartab::key_pass(key.code);
    }

    // Types `text` into the prompt of the field under the cursor.
    void edit(const std::string& text) {
        screen.type(text + "{Enter}");
        chartab::key_pass(' ');
    }

    int beeps() { return count(screen.trace(), "beep"); }
    std::string row(int n) const { return screen.row(n); }
    int chip(int gx, int gy) const { return chip_at(screen.device(), gx, gy); }
};

}  // namespace chartab_test
