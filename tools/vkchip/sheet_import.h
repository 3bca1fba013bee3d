// A decoded PNG as a chip sheet: its layout and number of chips from its
// size, its pixels as colour numbers. No file is read or written here.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tools/vkchip/chips.h"
#include "tools/vkchip/palette.h"
#include "tools/vkchip/sheet_png.h"

namespace vkchip {

// Throws Error naming the sizes a sheet may have.
std::pair<Layout, int> sheet_kind(Size size, std::optional<Layout> wanted);

// Whether an indexed picture's own palette shows every index it uses as
// that colour of `palette`, so that its indexes are the colour numbers. An
// editor that sorts the palette when it saves breaks this.
bool indexes_agree(const Picture& pic, const Palette& palette);

// The colour numbers of a sheet. An indexed picture with no palette to
// check it against, or whose indexes agree with it, gives its indexes,
// which must be 0-15. Otherwise each pixel's colour must be exactly one of
// `palette`'s (the first that matches) and fully opaque. Throws Error
// naming the first pixel, in reading order, that is not.
Sheet colour_numbers(const Picture& pic, const Palette* palette, const std::string& palette_name);

// Pairs (m, n), m < n, of colours that look the same: an RGB sheet cannot
// tell them apart.
std::vector<std::pair<int, int>> same_colours(const Palette& palette);

}  // namespace vkchip
