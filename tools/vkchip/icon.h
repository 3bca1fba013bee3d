// vkchip icon: chips of a bank drawn as a square application icon of any
// size, for the menu entries' icons of the hicolor theme.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tools/vkchip/chips.h"
#include "tools/vkchip/palette.h"

namespace vkchip {

struct IconPlan {
    std::vector<std::vector<int>> chips;  // rows of chip numbers, top row first
    std::vector<int> see_through;         // colours left transparent
    std::optional<int> grid;              // the colour of an editing grid's lines
    int size = 0;                         // the icon's side in pixels
};

// "5", "100/101" (one chip above another), "5,6/7,8": rows of chips
// joined by '/', chips in a row by ','. Throws Error.
std::vector<std::vector<int>> parse_chips(const std::string& text);

// The icon's pixels, red, green, blue and alpha, row by row. The chips'
// picture is centred on a transparent square, enlarged by the largest
// whole number that fits (each chip pixel a cell of the grid, when there
// is one and the cells are 4 pixels or more) and then scaled to the exact
// size by area, so pixel edges stay sharp. Throws Error for a chip the
// bank of `chips`, drawn on `sheet` in `layout`, does not hold.
std::vector<uint8_t> icon_pixels(const Sheet& sheet, Layout layout, int chips, const Palette& palette,
                                 const IconPlan& plan);

// An RGBA PNG of a square of that side.
std::string rgba_png(const std::vector<uint8_t>& pixels, int side);

// The command: vkchip icon BANK PALETTE CHIPS SIZE OUT.png [--see-through
// COLOURS] [--grid COLOUR]. Returns the exit status, as run() does.
int icon_command(const std::vector<std::string>& args, std::ostream& err);

}  // namespace vkchip
