// Shared pieces of the chip editor's tests: chip records made from a
// picture, fixture files, a private folder per test, screen readings.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/harness/harness.h"
#include "vk_chp/vk_chp.h"

namespace chip_test {

using Picture = std::function<int(int c, int r)>;  // colour of 0-based pixel (c, r)
constexpr int record_size = 134;

// An image record of a 16x16 chip, written out by hand so that the tests
// do not trust the graphics layer's own encoder. `tail` fills the two
// bytes that getimage leaves alone.
inline std::string record(const Picture& pic, uint8_t tail = 0) {
    std::string rec(record_size, '\0');
    rec[0] = 15;
    rec[2] = 15;
    for (int r = 0; r < 16; ++r)
        for (int plane = 3; plane >= 0; --plane)
            for (int b = 0; b < 2; ++b) {
                uint8_t byte = 0;
                for (int bit = 0; bit < 8; ++bit)
                    if (pic(b * 8 + bit, r) >> plane & 1) byte |= static_cast<uint8_t>(0x80 >> bit);
                rec[4 + r * 8 + (3 - plane) * 2 + b] = static_cast<char>(byte);
            }
    rec[132] = rec[133] = static_cast<char>(tail);
    return rec;
}

// A picture that differs from chip to chip and uses every colour.
inline Picture sample(int n) {
    return [n](int c, int r) { return (n + c + 3 * r + (c * r) % 5) % 16; };
}

inline std::string sample_bank(int chips = 100) {
    std::string bank;
    for (int n = 0; n < chips; ++n) bank += record(sample(n), static_cast<uint8_t>(0xA0 + n % 16));
    return bank;
}

inline void write_file(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
}

inline std::string read_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A palette file whose colour i is i, 15 - i, i / 2.
inline std::string sample_palette() {
    std::string text;
    for (int i = 0; i < 16; ++i)
        text += std::to_string(i) + " " + std::to_string(15 - i) + " " + std::to_string(i / 2) + "\r\n";
    return text;
}

// The screen's text bytes (Shift-JIS) of `n` cells from (col, row), 1-based.
inline std::string cells(const vk::Device& d, int col, int row, int n) {
    return {reinterpret_cast<const char*>(&d.text[row - 1][col - 1]), static_cast<std::size_t>(n)};
}

// Where two files' bytes part, rather than both dumps.
inline ::testing::AssertionResult same_bytes(const std::string& got, const std::string& want) {
    if (got == want) return ::testing::AssertionSuccess();
    std::size_t i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
    return ::testing::AssertionFailure() << "bytes differ from offset " << i << " (record " << i / record_size
                                         << ", byte " << i % record_size << "); sizes " << got.size() << " and "
                                         << want.size();
}

// A fresh folder as the current directory for the life of the object.
class Folder {
public:
    Folder() {
        char templ[] = "/tmp/vk_chp_test.XXXXXX";
        path_ = mkdtemp(templ);
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
    }
    ~Folder() {
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(path_);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

private:
    std::filesystem::path path_, old_;
};

// The editor in-process on a headless screen, its globals reset.
class Editor : public ::testing::Test {
protected:
    Folder folder;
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

    // Types the keys and runs the key loop until its a.
    void run(const std::string& keys) {
        screen.type(keys + "a");
        vk_chp::key_loop();
    }

    int px(int x, int y) const { return screen.device().page[0][y][x]; }
    // Pixel (c, r), 0-based, of the preview, the working copy.
    int work(int c, int r) const { return px(301 + c, 21 + r); }

    std::string cells(int col, int row, int n) const { return chip_test::cells(screen.device(), col, row, n); }

    int beeps() {
        const std::string t = screen.trace();
        int n = 0;
        for (std::size_t p = 0; (p = t.find("beep", p)) != std::string::npos; ++p) ++n;
        return n;
    }

    // Where the working copy differs from `pic`, or from its own grid.
    ::testing::AssertionResult shows(const Picture& pic) const {
        for (int r = 0; r < 16; ++r)
            for (int c = 0; c < 16; ++c) {
                if (work(c, r) != pic(c, r))
                    return ::testing::AssertionFailure() << "preview pixel (" << c << ", " << r << ") is "
                                                         << work(c, r) << ", expected " << pic(c, r);
                for (int i = 0; i < 15; ++i)
                    for (int j = 0; j < 15; ++j)
                        if (px(16 * (c + 1) + 1 + j, 16 * (r + 1) + i) != pic(c, r))
                            return ::testing::AssertionFailure() << "grid block (" << c << ", " << r
                                                                 << ") differs from its preview pixel";
            }
        return ::testing::AssertionSuccess();
    }

    // Where chip n of the overview differs from `pic`.
    ::testing::AssertionResult overview(int n, const Picture& pic) const {
        const int left = 416 + 48 * (n / 20), top = 16 + 16 * (n % 20);
        for (int r = 0; r < 16; ++r)
            for (int c = 0; c < 16; ++c)
                if (px(left + c, top + r) != pic(c, r))
                    return ::testing::AssertionFailure() << "overview chip " << n << " pixel (" << c << ", " << r
                                                         << ") is " << px(left + c, top + r) << ", expected "
                                                         << pic(c, r);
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

}  // namespace chip_test
