// What the toolkit's tests share: chip records made by hand from a picture,
// a private folder as the current directory, and a headless screen with the
// graphics open and the chip buffers allocated.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "platform/console.h"
#include "platform/graphics.h"
#include "platform/harness/harness.h"
#include "platform/sjis.h"
#include "rpgkit/chips.h"

namespace kit_test {

using Picture = std::function<int(int c, int r)>;  // colour of pixel (c, r), 0-based
constexpr int record_size = 134;

// A 16x16 image record written out by hand, so the tests do not trust the
// graphics layer's own encoder: header 15, 15, then per row the planes of
// colour bits 3, 2, 1, 0, leftmost pixel in the top bit.
inline std::string record(const Picture& pic) {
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
    return rec;
}

// Chip n's own picture: differs from every other chip's and uses every colour.
inline Picture sample(int n) {
    return [n](int c, int r) { return (n * 7 + c + 3 * r + (c * r + n) % 5) % 16; };
}

inline std::string sample_bank(int chips) {
    std::string bank;
    for (int n = 0; n < chips; ++n) bank += record(sample(n));
    return bank;
}

inline void write_file(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
}

inline std::string read_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A fresh folder as the current directory for the life of the object.
class Folder {
public:
    Folder() : old_(std::filesystem::current_path()) {
        std::string templ = (std::filesystem::temp_directory_path() / "rpgkit_test.XXXXXX").string();
        path_ = mkdtemp(templ.data());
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
    std::filesystem::path old_, path_;
};

// The start of an RPG program: graphics open, chip buffers allocated.
class Kit : public ::testing::Test {
protected:
    Folder folder;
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

    int beeps() {
        const std::string t = screen.trace();
        int n = 0;
        for (std::size_t p = 0; (p = t.find("beep", p)) != std::string::npos; ++p) ++n;
        return n;
    }
};

inline const Picture blank = [](int, int) { return 0; };

}  // namespace kit_test
