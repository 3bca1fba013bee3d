// One map of the role-playing game: its tables and the text file
// "map%d.dat" that holds them with the characters of slots 5 to 24 of `ch`.
#pragma once

#include <cstdint>

#include "rpgkit/roster.h"

namespace rpgkit {

constexpr int map_size = 50;
constexpr int mono_count = 100;
constexpr int first_map_slot = 5;  // slots 0-4 of ch are not stored in a map
constexpr int map_cr_count = 6;
constexpr int warp_count = 20;

extern int16_t map[map_size][map_size];  // map[a][b], a chip a cell; the file runs a fastest
extern int16_t mono[mono_count][4];      // "things": 100 entries of four numbers
extern int16_t map_cr[map_cr_count];     // six numbers of the map
// The warp points, five numbers each. Written as signed decimals: values
// above 32767 show negative in the file and come back with the same bits.
extern uint16_t warp[warp_count][5];

// `ban` ("number") is the map's. Writes the tables to "map<ban>.dat"
// through the safe replacement; a failed write beeps once and keeps the
// old file.
void m_save(int16_t ban);
// Reads "map<ban>.dat" into the tables. Missing: one beep, tables unchanged.
// A file cut short leaves the tables after the cut as they were.
void m_load(int16_t ban);

}  // namespace rpgkit
