// Chip records and banks for tests, written out by hand so that the tests do
// not trust the graphics layer's own encoder, and palette files as text.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace vk_test {

using Picture = std::function<int(int c, int r)>;  // colour of 0-based pixel (c, r)
constexpr int record_size = 134;                   // the image record of a 16x16 chip

// The image record of a 16x16 chip; `tail` fills the two bytes after the
// picture that getimage leaves alone.
std::string chip_record(const Picture& pic, uint8_t tail = 0);
// `records` chip records, record n showing picture(n) with tail tail(n).
std::string chip_bank(
    int records, const std::function<Picture(int)>& picture,
    const std::function<uint8_t(int)>& tail = [](int) { return uint8_t{0}; });

// Chip n of the golden bank tests/fixtures/veskchip.dat, as its maker
// draws it: it differs from every other chip's and uses every colour. Each
// record there ends in the two bytes n and 0xA5, no part of the picture.
Picture golden_chip(int n);

// Chip n of a numbered bank: colour n % 16 in its left half and n / 16 in
// its right half, so chip_at (readings.h) reads its number off the screen.
Picture numbered(int n);
// 256 numbered chips.
std::string numbered_bank();

// A palette file: a line "R G B" for each of `colours` colours, ended as
// `eol`, colour i being rgb(i).
std::string palette_text(int colours, const std::function<std::string(int)>& rgb, const std::string& eol = "\r\n");

}  // namespace vk_test
