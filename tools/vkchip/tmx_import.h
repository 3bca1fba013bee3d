// A map of the Tiled editor back into a map file of the RPG family: the
// TMX that `vkchip tmx` writes, as Tiled may have changed it.
#pragma once

#include <string>
#include <string_view>

namespace vkchip {

// The map's tables from the TMX text into the toolkit's tables (slots 5-24
// of ch, the cells, things, six numbers and warp points). Throws Error,
// naming what it cannot place and where, for another tileset, a tile
// outside the bank, a layer or an object it does not know, or a map that
// is not 50 x 50 cells of 16 x 16; the tables are then as they were.
void read_tmx(std::string_view text);

// `vkchip tmx IN.tmx MAP`: the map file MAP written through the safe
// replacement, or an Error with nothing written.
void tmx_to_map(const std::string& tmx_file, const std::string& map_file);

// Whether a file's text is a TMX map.
bool is_tmx(std::string_view text);

}  // namespace vkchip
