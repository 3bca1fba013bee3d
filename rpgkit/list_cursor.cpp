/*
 * Steps the cursor row or scrolls the top entry, never both, and clamps page jumps.
 */
#include "list_cursor.h"

namespace rpgkit {

void row_up(int16_t& sol, int16_t& ban) {
    // Tested before `sol` changes, or a step from 1 to 0 would scroll too.
    if (sol == 0 && ban > 0) --ban;
    if (sol > 0) --sol;
}

void row_down(int16_t& sol, int16_t& ban, int last_top) {
    if (sol == list_rows - 1 && ban < last_top) ++ban;
    if (sol < list_rows - 1) ++sol;
}

void page_up(int16_t& ban) { ban = static_cast<int16_t>(ban - 10 < 9 ? 0 : ban - 10); }

void page_down(int16_t& ban, int last_top) { ban = static_cast<int16_t>(ban + 10 > last_top ? last_top : ban + 10); }

}  // namespace rpgkit
