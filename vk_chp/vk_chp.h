// vk_chp, the chip editor of the puzzle game: a bank of 100 chips of 16x16
// pixels in "veskchip.dat", drawn in the 16 colours of "paleet.dat". The
// old names are romanised Japanese, glossed where they are declared: iro
// is a colour, nuri painting, hyouzi showing, ban a number.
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
extern int16_t p_ban;       // the bank number (ban: number); one bank, always 0
extern int16_t iro;         // "colour": the current one, 0-15
extern int16_t x, y;        // the grid cursor, 1-16 each
extern int16_t rgb[16][3];  // the palette: red, green, blue of each colour

// Drawing tools' tables.
extern int16_t c_idou[16];  // "chip move": the row or column a shift carries round
extern int16_t moto, ato;   // "before" and "after": old and new colour of a swap
extern int16_t pban;        // in the flood fill (peint), the colour being replaced

// Bank and screen.
std::vector<uint8_t>& entry(int n);  // chip n of the bank in use
void c_alloc();                      // "chip allocation": every buffer a blank chip
void c_free();
void nuri(int px, int py, int p);  // "paint": chip pixel (px, py), 1-based, in colour p, grid and preview
void cput(int cx, int cy, const std::vector<uint8_t>& chip);  // "chip put": opaque at grid cell (cx, cy)
void c_hyouzi(int n);  // "chip display": stored chip n into the preview and the grid
bool c_load();         // veskchip.dat into the bank
void c_save();         // the preview into the current chip, then the bank to veskchip.dat
void hyouzi_a();       // "display all": the bank's 100 chips with their numbers
void c_set();          // asks for the chip to edit
void show_marker();    // the mark beside the current chip in the bank's list

// Drawing tools.
void peint(int px, int py);  // "paint": flood fill from pixel (px, py), 0-based
void tateyoko(int k);        // "vertical, horizontal": the picture shifted a pixel by arrow key k, wrapping
void p_irekae();             // "exchange": one colour for another, both asked for
void c_copy();               // the working copy into another chip, asked for
void c_box();                // the stored chip tiled 5 x 4, to see how it joins itself
void nuri_all();             // "paint all": the whole chip in the current colour
void checker();              // every other pixel in the current colour
void siro_nuki();            // "white knock-out": colour 0 becomes 15, every other colour 0

// Palette.
void p_load();       // paleet.dat into rgb and the screen
void p_save();       // rgb to paleet.dat
void p_chng(int p);  // "palette change": the red, green, blue editor of colour p

// The program: start, key loop, end.
void start();
void do_key(int key);
void key_loop();
void finish();
int main();

}  // namespace vk_chp
