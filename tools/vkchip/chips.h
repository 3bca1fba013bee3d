// Chip banks and the sheets they are drawn on: the two bank sizes, the two
// layouts, and the way between a bank's image records and a sheet's pixels.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vkchip {

// Everything that stops a command: the message says what and where.
struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

constexpr int chip_side = 16;
constexpr int game_chips = 100;  // "veskchip.c16", "veskchip.dat"
constexpr int rpg_chips = 256;   // "c_chip.c16"

// rows: ten chips to a row in number order. sheet: the RPG chip sheet,
// chip n in column n / 16 and row n mod 16.
enum class Layout { rows, sheet };

// Colour numbers, one byte a pixel, row by row from the top.
struct Sheet {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
    uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

struct Size {
    int width, height;
    bool operator==(const Size&) const = default;
};

unsigned record_size();
// The chips a bank file of `bytes` holds: 100 or 256, else 0.
int bank_chips(std::size_t bytes);
Layout default_layout(int chips);
const char* layout_name(Layout layout);
Size sheet_size(Layout layout, int chips);
struct Point {
    int x, y;
};
// Top left pixel of chip n's cell.
Point chip_cell(Layout layout, int n);

// Draws each record off-screen and reads its pixels into the sheet; the
// records' last two bytes are not part of the picture. Throws Error for a
// record that is not a 16x16 picture.
Sheet bank_to_sheet(std::string_view bank, Layout layout);
// Takes each chip's cell with getimage. getimage leaves a record's last two
// bytes as the buffer held them: those of `old` (the bank this one
// replaces) when it has `chips` records, else zero.
std::string sheet_to_bank(const Sheet& sheet, Layout layout, int chips, std::string_view old);

}  // namespace vkchip
