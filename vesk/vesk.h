// The puzzle game vesk: a board of 20 columns of pieces of five kinds; a
// group of two or more touching pieces of one kind is removed for points,
// the pieces above fall, empty columns close to the left, and the game ends
// when no group is left. Its tables are the globals below. The old names
// are romanised Japanese, glossed where they are declared: koma is a piece,
// kesi removing, haiti laying out, tokuten the score.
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
extern int32_t tokuten;                               // the score of the game under way; 32 bits, so it never wraps
extern std::unique_ptr<uint8_t[]> image[chip_count];  // the chip bank, one image record each
extern int16_t p_cnt;                                 // "piece count": visits counted by the search of a removal
extern int16_t c_pint;                                // the piece value searched for: the piece under the cursor

// The ISO C sample generator, so that a seed deals the same board anywhere.
int rand();
void srand(unsigned seed);

// board.cpp: the chip bank, the palette, the deal and the drawing.
void image_alloc();  // the bank's buffers, each a blank chip
void image_free();
// "palette load" of palett.plt; with `bak` 1 its first triple is dropped
// and colour 0 kept.
void p_load(int bak);
void c_load();                                 // "chip load": veskchip.c16 into the bank
void cput(int x, int y, const uint8_t* imge);  // "chip put": `imge` opaque at grid cell (x, y)
// "board layout": `syu` ("kind") 0 deals a new board and writes the texts
// beside it; any other re-maps the pieces to the set c_vesk.
void vesk_haiti(int syu);
void vesk_put();  // draws the board
void owari();     // "the end": clears the graphics screen, frees the chip bank, closes the screen

// removal.cpp
// The search from cell (x, y) of a removal: counts p_cnt, clears and
// animates the pieces of value c_pint that touch (the name is the old one).
void vk_pint(int x, int y);
// "piece removal" at the cursor cell (x, y): the group and its score, the
// fall, the count of what can still be removed.
void koma_kesi(int x, int y);

// collapse.cpp
void otiru();     // "fall": pieces fall, empty columns close, a cleared board is dealt anew
void chk_vesk();  // "check the board": counts the pieces that can be removed; none is the game's end

// score_table.cpp: the ten best and tokuten.dat.
constexpr int name_size = 20;  // 19 bytes of Shift-JIS and the NUL
// Reads up to ten entries into the tables; those not in the file keep
// theirs, and so does the entry of a damaged line. True when a line was
// damaged, which standard error tells unless `tell` is false.
bool tokuten_load(int32_t ten[], char name[][name_size], bool tell = true);
bool tokuten_save(const int32_t ten[], const char name[][name_size]);
// The ten best with `tensuu` ("points"), the game's score: the name asked
// when it enters, tokuten.dat written, then "play again?".
void top_ten(int32_t tensuu);

// game.cpp: start-up, the main loop and the orderly end.
int main();

}  // namespace vesk
