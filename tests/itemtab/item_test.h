// What the item editor's tests share: a private folder, a chip bank whose
// pictures can be read back from the screen, screen readings, and the editor
// started in-process on a headless screen.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "itemtab/itemtab.h"
#include "platform/harness/harness.h"
#include "platform/screen.h"

namespace item_test {

inline void write_file(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
}

inline std::string read_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A file's text cut at its line feeds; what follows the last one, if
// anything, is the last entry.
inline std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    for (std::size_t lf; (lf = text.find('\n', at)) != std::string::npos; at = lf + 1)
        out.push_back(text.substr(at, lf - at));
    if (at < text.size()) out.push_back(text.substr(at));
    return out;
}

// A fresh folder as the current directory for the life of the object.
class Folder {
public:
    Folder() {
        char templ[] = "/tmp/itemtab_test.XXXXXX";
        path_ = mkdtemp(templ);
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
    }
    ~Folder() {
        std::filesystem::current_path(old_);
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_, old_;
};

// A bank of 256 chips written out by hand, so the tests do not trust the
// graphics layer's encoder: chip n shows colour n % 16 in its left half and
// n / 16 in its right half, so chip_at reads its number back.
inline std::string chip_bank() {
    std::string bank;
    for (int n = 0; n < 256; ++n) {
        std::string rec(134, '\0');
        rec[0] = 15;
        rec[2] = 15;
        for (int r = 0; r < 16; ++r)
            for (int plane = 3; plane >= 0; --plane) {
                rec[4 + r * 8 + (3 - plane) * 2] = static_cast<char>((n % 16 >> plane & 1) ? 0xFF : 0);
                rec[4 + r * 8 + (3 - plane) * 2 + 1] = static_cast<char>((n / 16 >> plane & 1) ? 0xFF : 0);
            }
        bank += rec;
    }
    return bank;
}

// The chip drawn at grid cell (gx, gy) of page 0, as chip_bank numbers them.
inline int chip_at(const vk::Device& d, int gx, int gy) {
    return d.page[0][16 * gy + 8][16 * gx + 4] + 16 * d.page[0][16 * gy + 8][16 * gx + 12];
}

// The screen's text bytes (Shift-JIS) of `n` cells from (col, row), 1-based.
inline std::string cells(const vk::Device& d, int col, int row, int n) {
    return {reinterpret_cast<const char*>(&d.text[row - 1][col - 1]), static_cast<std::size_t>(n)};
}

// Counts the beeps in a trace.
inline int beeps(const std::string& trace) {
    int n = 0;
    for (std::size_t p = 0; (p = trace.find("beep", p)) != std::string::npos; ++p) ++n;
    return n;
}

inline void set_item(int n, const char* name, int16_t ban, int16_t hani, int16_t riki, int16_t nedan, int16_t syu,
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
    Folder folder;
    vk::TestScreen screen;

    Screen() { itemtab::item_defaults(); }
    const vk::Device& d() const { return screen.device(); }
    std::string cells(int col, int row, int n) const { return item_test::cells(d(), col, row, n); }
    int chip(int gx, int gy) const { return chip_at(d(), gx, gy); }
};

// The editor started in-process on the test bank, palette and item files
// (a test may write its own first); run() then feeds it keys.
class Editor : public Screen {
protected:
    void start() {
        if (!std::filesystem::exists("c_chip.c16")) write_file("c_chip.c16", chip_bank());
        if (!std::filesystem::exists("palett.plt")) write_file("palett.plt", sample_palette());
        if (!std::filesystem::exists("al_item1.dat")) default_files();
        ASSERT_EQ(itemtab::start(), 0);
    }
    ~Editor() override { rpgkit::image_free(); }

    // Types the keys and runs the key loop until its a.
    void run(const std::string& keys) {
        screen.type(keys + "a");
        itemtab::key_loop();
    }
};

}  // namespace item_test
