// One map's tables as a value: taken from the toolkit's tables and put back,
// compared item by item in the file's order, and read back from its file
// with what m_load could not read told apart.
#pragma once

#include <cstdint>
#include <string>

#include "rpgkit/map_file.h"
#include "rpgkit/roster.h"

namespace rpgkit {

constexpr int map_slots = slot_count - first_map_slot;  // slots 5-24 belong to the map
constexpr int16_t plain_cell = 10;                      // the cells of a new map

// chizu ("map"): what the toolkit holds of one map, what m_save writes.
struct chizu {
    int16_t map[map_size][map_size];
    int16_t mono[mono_count][4];
    data ch[map_slots];  // slots 5-24
    int16_t map_cr[map_cr_count];
    uint16_t warp[warp_count][5];
};

chizu take();  // the toolkit's tables as they are
void put(const chizu& c);
// Plain cells (chip 10), no one placed, every number 0.
chizu empty_map();

// The items of a map file, in its order: cells, things, per slot the name,
// 22 numbers and 20 of `get`, the six numbers, the warp points.
constexpr int map_items =
    map_size * map_size + mono_count * 4 + map_slots * (1 + field_count + get_count) + map_cr_count + warp_count * 5;
// The first item, in the file's order, in which the two differ; -1 when
// none does. Names are compared as text.
int first_difference(const chizu& a, const chizu& b);
// The item for a message, in Shift-JIS: "マス(12,30)", "ワープ 3", ...
std::string item_name(int item);

enum class Reading {
    whole,       // every item read
    damaged,     // the file breaks off (or holds text) at `first_unread`
    unreadable,  // not one item could be read, or it is no regular file
    missing,
};
struct MapRead {
    Reading how;
    int first_unread;  // map_items when whole
};
// "map<ban>.dat" into the toolkit's tables through m_load: whole, or what
// it holds over an empty map when it breaks off. Missing or unreadable:
// the tables stay as they were.
MapRead load_map(int16_t ban);
std::string map_file_name(int16_t ban);  // "map12.dat"

}  // namespace rpgkit
