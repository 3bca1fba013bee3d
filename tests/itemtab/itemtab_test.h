// What the item editor's tests share: the item setter, a palette, and the
// editor started in-process on a headless screen and the numbered chip bank,
// in a folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "itemtab/itemtab.h"
#include "platform/harness/harness.h"
#include "tests/support/chips.h"
#include "tests/support/files.h"
#include "tests/support/readings.h"

namespace itemtab_test {

using itemtab::item;

using vk_test::beeps;
using vk_test::chip_at;
using vk_test::lines;
using vk_test::numbered_bank;
using vk_test::read_file;
using vk_test::write_file;

inline void set(int n, const char* name, int16_t ban, int16_t hani, int16_t riki, int16_t nedan, int16_t syu,
                int16_t tban) {
    itemtab::aitemu& a = itemtab::item[n];
    std::snprintf(a.name, sizeof a.name, "%s", name);
    a.ban = ban;
    a.hani = hani;
    a.riki = riki;
    a.nedan = nedan;
    a.syu = syu;
    a.tban = tban;
}

// A palette whose first triple is not the screen's colour 0.
inline std::string sample_palette() {
    std::string text = "9 9 9\r\n";
    for (int i = 1; i < 16; ++i) text += std::to_string(i) + " " + std::to_string(15 - i) + " 3\r\n";
    return text;
}

// The table at its defaults, then both files written by the saver.
inline void default_files() {
    itemtab::item_defaults();
    ASSERT_TRUE(itemtab::write_items());
}

// A headless screen in a private folder; the table at its defaults.
class Screen : public ::testing::Test {
protected:
    vk_test::WorkDir folder;
    vk::TestScreen screen;

    Screen() { itemtab::item_defaults(); }
    const vk::Device& d() const { return screen.device(); }
    std::string cells(int col, int row, int n) const { return vk_test::cells(d(), col, row, n); }
    int chip(int gx, int gy) const { return chip_at(d(), gx, gy); }
};

// The editor started in-process on the test bank, palette and item files
// (a test may write its own first); run() then feeds it keys.
class Editor : public Screen {
protected:
    void start() {
        if (!std::filesystem::exists("c_chip.c16")) write_file("c_chip.c16", numbered_bank());
        if (!std::filesystem::exists("palett.plt")) write_file("palett.plt", sample_palette());
        if (!std::filesystem::exists("al_item1.dat")) default_files();
        ASSERT_EQ(itemtab::start(), 0);
    }
    ~Editor() override { rpgkit::image_free(); }

    // Types the keys and runs the key loop until its a, and a second a when
    // unsaved edits held the first.
    void run(const std::string& keys) {
        screen.type(keys + "a");
        try {
            itemtab::key_loop();
        } catch (const vk::OutOfKeys&) {
            if (screen.device().quit_held_pid == 0) throw;
            screen.type("a");
            itemtab::key_loop();
        }
    }
};

}  // namespace itemtab_test
