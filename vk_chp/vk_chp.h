// vk_chp, the chip editor of the puzzle game: a bank of 100 chips of 16x16
// pixels in "veskchip.dat", drawn in the 16 colours of "paleet.dat".
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/console.h"
#include "platform/graphics.h"

namespace vk_chp {

using vk::getch;
using vk::getimage;
using vk::getpixel;
using vk::gotoxy;
using vk::imagesize;
using vk::kbhit;
using vk::line;
using vk::printf;
using vk::putimage;
using vk::putpixel;
using vk::rectangle;
using vk::scanf;
using vk::setcolor;
using vk::setrgbpalette;

constexpr int chip_count = 100;
constexpr const char* chip_file = "veskchip.dat";
constexpr const char* palette_file = "paleet.dat";

// The chip table: entry n holds chip n as last loaded, saved or copied
// into. The chip being edited lives only in the preview on the screen.
extern std::array<std::vector<uint8_t>, chip_count> image;
extern int16_t c_b;         // the current chip, 0-99
extern int16_t p_ban;       // the bank number; one bank, always 0
extern int16_t iro;         // the current colour, 0-15
extern int16_t x, y;        // the grid cursor, 1-16 each
extern int16_t rgb[16][3];  // the palette: red, green, blue of each colour

// Drawing tools' tables.
extern int16_t c_idou[16];  // the row or column a shift carries round
extern int16_t moto, ato;   // old and new colour of a swap
extern int16_t pban;        // in the flood fill, the colour being replaced

// Bank and screen.
std::vector<uint8_t>& entry(int n);  // chip n of the bank in use
void c_alloc();
void c_free();
void nuri(int x, int y, int p);
void cput(int x, int y, const std::vector<uint8_t>& chip);
void c_hyouzi(int n);
bool c_load();
void c_save();
void hyouzi_a();
void c_set();
void show_marker();

// Drawing tools.
void peint(int px, int py);
void tateyoko(int k);
void p_irekae();
void c_copy();
void c_box();
void nuri_all();
void checker();
void siro_nuki();

// Palette.
void p_load();
void p_save();
void p_chng(int p);

// The program: start, key loop, end.
void start();
void do_key(int key);
void key_loop();
void finish();
int main();

}  // namespace vk_chp
