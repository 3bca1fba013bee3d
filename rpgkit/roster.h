// The toolkit's table of placed characters and the roster loader that brings
// one line of "chrpara.dat" into a slot of it, checking the line on the way.
#pragma once

#include <cstdint>
#include <cstdio>

#include "rpgkit/character.h"

namespace rpgkit {

constexpr int slot_count = 25;  // slots 5-24 belong to the map (map_file.h)
extern data ch[slot_count];

// How reading one roster line ended.
enum class Line { read, end, bad };

// Reads the next roster line, its name, 22 numbers and check number, into
// the name and fields of `d` (`get` untouched). `end`: the file ended before
// the line was whole, or the name begins with NUL. `bad`: the check number does not fit, or text stands
// where a number belongs: the line was edited outside the programs.
Line chr_read(std::FILE* f, data& d);

// Roster line `nani` (0 the first) into slot `i`. Every line up to `nani`
// is checked; one that fails writes "%sのコードエラー！" with its name at
// (18, 25) and ends the program with status 1. A missing file, or one of
// fewer lines, leaves the slot as it was; so does a `nani` below 0, and a
// slot outside the table is never written.
void chr_pload(int16_t nani, int16_t i);

}  // namespace rpgkit
