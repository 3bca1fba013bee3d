// The puzzle game vesk: a board of 20 columns of pieces of five kinds; a
// group of two or more touching pieces of one kind is removed for points,
// the pieces above fall, empty columns close to the left, and the game ends
// when no group is left. Its tables are the globals below.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/console.h"
#include "platform/graphics.h"

namespace vesk {

using vk::clrscr;
using vk::delay;
using vk::getch;
using vk::gotoxy;
using vk::kbhit;
using vk::nosound;
using vk::pc98key;
using vk::printf;
using vk::scanf;
using vk::sound;

using vk::cleardevice;
using vk::closegraph;
using vk::getimage;
using vk::imagesize;
using vk::initgraph;
using vk::putimage;
using vk::setrgbpalette;

constexpr int chip_count = 100;

// The board, vesk[x][y]: 0 empty, else the chip number of its piece,
// c_vesk + kind. Column 20 and row 20 are a border that stays 0; row 0 is
// empty after every deal and nothing moves a piece into it.
extern int16_t vesk[21][21];
extern int16_t c_vesk;                                // chip of kind 0 of the piece set shown: 5, 20, ..., 80
extern int32_t tokuten;                               // score of the game under way; 32 bits, so it never wraps
extern std::unique_ptr<uint8_t[]> image[chip_count];  // the chip bank, one image record each
extern int16_t p_cnt;                                 // visits counted by the search of a removal
extern int16_t c_pint;                                // the piece value searched for: the piece under the cursor

// The ISO C sample generator, so that a seed deals the same board anywhere.
int rand();
void srand(unsigned seed);

// board.cpp: the chip bank, the palette, the deal and the drawing.
void image_alloc();
void image_free();
void p_load(int bak);
void c_load();
void cput(int x, int y, const uint8_t* imge);
void vesk_haiti(int syu);
void vesk_put();
void owari();  // clears the graphics screen, frees the chip bank, closes the screen

// removal.cpp
void vk_pint(int x, int y);
void koma_kesi(int x, int y);

// collapse.cpp
void otiru();
void chk_vesk();

// score_table.cpp: the ten best and tokuten.dat.
constexpr int name_size = 20;  // 19 bytes of Shift-JIS and the NUL
// Reads up to ten entries into the tables; those not in the file keep
// theirs, and so does the entry of a damaged line. True when a line was
// damaged, which standard error tells unless `tell` is false.
bool tokuten_load(int32_t ten[], char name[][name_size], bool tell = true);
bool tokuten_save(const int32_t ten[], const char name[][name_size]);
void top_ten(int32_t tensuu);

// game.cpp: start-up, the main loop and the orderly end.
int main();

}  // namespace vesk
