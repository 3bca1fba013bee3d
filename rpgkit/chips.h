// The RPG family's palette and its bank of 256 chips: chips 0-39 held in
// `image`, all 256 laid out as the chip sheet on graphics page 1, and drawn
// opaque or with colour 0 see-through.
#pragma once

#include <cstdint>
#include <memory>

namespace rpgkit {

constexpr int chip_count = 256;
constexpr int image_count = 40;  // chips held in buffers; the rest are cut from the sheet

// The chip buffers, one 16x16 image record each. chartab's table had 41
// entries of which it used 40; the 41st is never touched.
extern std::unique_ptr<uint8_t[]> image[image_count + 1];

// main's allocation and release of the 40 buffers. Each starts as a plain
// colour-0 cell, so chips a missing or short bank does not hold still draw.
void image_alloc();
void image_free();

// "palette load" of "palett.plt": itemtab's loader drops the first triple and keeps colour 0;
// chartab's sets all 16 colours, colour 0 included. Colours a missing or
// short file does not hold keep what they had.
void p_load_keep0();
void p_load_with0();

// "c_chip.c16" into `image` and onto the chip sheet of page 1; page 0 is
// active again afterwards. Missing: one beep (BEL), the sheet stays blank.
void c_load();

// Cell (x, y) of the 16-pixel grid on page 0. A chip number outside 0-255
// draws a plain colour-0 cell.
void c_oki(int16_t x, int16_t y, int16_t ban);         // "chip placing": chip ban ("number"), opaque
void cput(int16_t x, int16_t y, const uint8_t* imge);  // "chip put": colour 0 see-through; only a 16x16 record
void c_put(int16_t x, int16_t y, int16_t ban);         // chip ban, see-through

}  // namespace rpgkit
