// A map of the RPG family (map<N>.dat) as a picture, and as a map of the
// Tiled editor with the chip sheet as its tileset: the commands `vkchip
// map` and `vkchip tmx`.
#pragma once

#include <string>
#include <vector>

#include "tools/vkchip/chips.h"

namespace vkchip {

constexpr int map_cells = 50;                    // a map is 50 x 50 cells
constexpr int map_side = map_cells * chip_side;  // 800 pixels

// `vkchip map MAP BANK PALETTE OUT.png` and `vkchip tmx MAP BANK PALETTE
// OUT.tmx` (which also writes the tileset OUT-chips.png beside it): files
// as given on the command line. Throws Error with nothing written.
void map_command(const std::string& name, const std::vector<std::string>& files);

// The TMX text of the map in the toolkit's tables, its tileset the image
// `tileset` (the chip sheet, chip n in column n / 16 and row n mod 16),
// colour 0 of `background` ("rrggbb") see-through as in the editor.
std::string tmx_text(const std::string& tileset, const std::string& background);

// The first tile numbers (gid) of the two tilesets, both the chip sheet:
// the cells' opaque, the characters' with colour 0 see-through.
constexpr int cells_gid = 1, figures_gid = 257;

// Chip n's tile in the tileset: Tiled counts tiles along the rows of the
// image, the chip sheet counts chips down its columns.
constexpr int tile_of(int chip) { return chip % 16 * 16 + chip / 16; }

}  // namespace vkchip
