// A map's cells drawn as the family draws them: a cell's chip opaque, the
// mark of a warp point, and the characters standing on the map.
#pragma once

#include <cstdint>

#include "rpgkit/roster.h"

namespace rpgkit {

constexpr int16_t warp_mark = 97;  // laid see-through on a warp point's cell

bool placed(const data& d);  // a slot in use: its name is not empty
bool on_map(int a, int b);
int standing(int a, int b);  // the slot of the character on the cell, or -1
// A warp point is marked on its cell when its first two numbers are a cell
// of the map, unless all five are 0 (an entry not in use).
bool marked(int e);
int warp_on(int a, int b);  // the first warp point marked on the cell, or -1
// masu ("cell"): map cell (a, b) at grid cell (gx, gy): its chip opaque,
// the warp mark, the character standing on it, the head of one standing
// below it.
void masu(int a, int b, int gx, int gy, bool marks);

}  // namespace rpgkit
