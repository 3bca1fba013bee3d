// What the character editor's tests share: the editor started in-process on a
// headless screen and the numbered chip bank, with its state reset, in a
// folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "chartab/chartab.h"
#include "platform/harness/harness.h"
#include "tests/support/chips.h"
#include "tests/support/files.h"
#include "tests/support/readings.h"
#include "tests/support/utf8.h"

namespace chartab_test {

using vk_test::chip_at;
using vk_test::count;
using vk_test::numbered_bank;
using vk_test::read_file;
using vk_test::write_file;

// One roster line of the defaults, with `name`: line 5 of the golden roster,
// whose check number was worked out apart from the programs.
inline std::string default_line(const char* name = "名無し") {
    const std::string line = vk_test::lines(vk_test::fixture("chrpara.dat"))[5];
    return name + line.substr(line.find(' ')) + "\n";
}

// The editor in-process: its folder holds the numbered chip bank (and
// whatever a test writes before start), its state starts at 0.
class Editor : public ::testing::Test {
protected:
    vk_test::WorkDir folder;
    vk::TestScreen screen;

    Editor() {
        std::memset(chartab::ch, 0, sizeof chartab::ch);
        chartab::ban = chartab::sol = chartab::doko = chartab::dore = chartab::k = 0;
        write_file("c_chip.c16", numbered_bank());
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

    int beeps() { return vk_test::beeps(screen.trace()); }
    std::string row(int n) const { return screen.row(n); }
    int chip(int gx, int gy) const { return chip_at(screen.device(), gx, gy); }
};

}  // namespace chartab_test
