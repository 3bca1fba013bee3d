// The ten-row list that both table editors page through: `sol` is the
// cursor's row on the screen, `ban` the entry in the list's top row, from
// 0 to `last_top`.
#pragma once

#include <cstdint>

namespace rpgkit {

constexpr int list_rows = 10;

// A row up; at the top row the list scrolls back instead.
void row_up(int16_t& sol, int16_t& ban);
// A row down; at the bottom row the list scrolls on instead, up to `last_top`.
void row_down(int16_t& sol, int16_t& ban, int last_top);
// Ten entries back; a top entry that would fall below 9 goes to 0 (the old
// bound: from 15 to 0, from 19 to 9).
void page_up(int16_t& ban);
// Ten entries on, up to `last_top`.
void page_down(int16_t& ban, int last_top);

// The editors' old sort of entries 0 to count - 1 of `table` by `key`:
// every pair i <= j exchanged whole through the table's spare entry when
// the first's key is the greater, so the order of equals may change and
// the spare is left holding the last entry moved.
template <class Entry, class Key>
void sort_through_spare(Entry* table, int count, Entry& spare, Key key) {
    for (int i = 0; i < count; ++i)
        for (int j = i; j < count; ++j)
            if (key(table[i]) > key(table[j])) {
                spare = table[i];
                table[i] = table[j];
                table[j] = spare;
            }
}

}  // namespace rpgkit
