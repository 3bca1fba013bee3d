// What the map editor's tests share: the golden files, the cues read out
// of a trace, and the editor started in-process on a headless screen with
// the numbered chip bank, in a folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "mapedit/mapedit.h"
#include "platform/harness/harness.h"
#include "platform/sjis.h"
#include "tests/support/chips.h"
#include "tests/support/files.h"
#include "tests/support/readings.h"
#include "tests/support/utf8.h"

namespace mapedit_test {

using vk_test::chip_at;
using vk_test::numbered_bank;
using vk_test::read_file;
using vk_test::write_file;

// chrpara.dat: four lines, line 2's check number does not fit; map4.dat:
// what run_test.cpp draws and saves. Both written by golden.py beside them.
inline const std::string fixtures = VK_SOURCE_DIR "/tests/fixtures/mapedit/";

// The cues of a trace by their first tone, in order: each cue ends with
// 1450 Hz switched straight off. A beep (BEL) counts as 0.
inline std::vector<int> cues(const std::string& trace) {
    std::vector<int> out;
    bool in_cue = false;
    for (const std::string& line : vk_test::lines(trace)) {
        if (line == "beep") out.push_back(0);
        if (line == "sound 1450") {
            in_cue = false;
            continue;
        }
        if (in_cue || !line.starts_with("sound ")) continue;
        in_cue = true;
        const int first = std::stoi(line.substr(6));
        out.push_back(first == 530 ? 1 : first == 320 ? 2 : first == 350 ? 4 : first == 265 ? 5 : -first);
    }
    return out;
}

inline const std::vector<int> edit_cue{1}, error_cue{4}, save_cue{2}, load_cue{5}, no_cue{};

// The editor in-process: a folder with the numbered chip bank, state from
// start(); press() runs one pass for each key, as if typed alone.
class Editor : public ::testing::Test {
protected:
    vk_test::WorkDir folder;
    vk::TestScreen screen;

    Editor() {
        write_file("c_chip.c16", numbered_bank());
        std::memset(rpgkit::ch, 0, sizeof rpgkit::ch);
    }
    ~Editor() override { rpgkit::image_free(); }

    void start() {
        ASSERT_TRUE(mapedit::start());
        screen.trace();
    }
    void press(const std::string& keys) {
        for (const vk::Key& key : vk::parse_keys(keys)) {
            const int code = key.code == vk::key_up.code || key.code == vk::key_down.code ? key.code : key.code & 0xFF;
            ASSERT_TRUE(mapedit::pass(static_cast<int16_t>(code)));
        }
    }
    int chip(int gx, int gy) const { return chip_at(screen.device(), gx, gy); }
    std::string row(int n) const { return screen.row(n); }
};

}  // namespace mapedit_test
