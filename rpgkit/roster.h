// The toolkit's table of placed characters and the roster loader that brings
// one line of "chrpara.dat" into a slot of it, checking the line on the way.
#pragma once

#include <cstdint>

#include "rpgkit/character.h"

namespace rpgkit {

constexpr int slot_count = 25;  // slots 5-24 belong to the map (map_file.h)
extern data ch[slot_count];

// Reads the next roster line, its name, 22 numbers and check number, into
// the name and fields of `d` (`get` untouched): read_record's outcome, with
// `bad` for a whole line whose check number does not fit (one edited
// outside the programs).
enum class Line { read, end, damaged, damaged_before, bad };
Line chr_read(vk::ItemReader& in, data& d);

// chr_pload, "character parameter load": roster line `nani` ("what", 0 the
// first) into slot `i`. Every line up to `nani`
// is checked; one whose check number does not fit writes "%sのコードエラー！"
// with its name at (18, 25) and ends the program with status 1. A damaged
// line (an item that cannot be read, or more items than its record)
// costs only itself: one beep, its line
// and why on standard error, and should it be line `nani` the slot keeps
// its values. A missing file, or one of fewer lines, leaves the slot as it
// was; so does a `nani` below 0, and a slot outside the table is never
// written.
void chr_pload(int16_t nani, int16_t i);

}  // namespace rpgkit
