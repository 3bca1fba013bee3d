// Composing what the screen shows: the visible page through the palette,
// then the text layer over it (glyphs in white, blank cells transparent),
// then the text cursor while it is shown.
#pragma once

#include <cstdint>

#include "platform/device.h"

namespace vk {

// `out` takes screen_width * screen_height pixels, 0xAARRGGBB, row by row;
// only its rows [top, bottom) and columns [left, right) are composed.
// `cursor_on` is the cursor's blink phase (the harness passes true).
void compose_frame(const Device& d, uint32_t* out, bool cursor_on, int top = 0, int bottom = screen_height,
                   int left = 0, int right = screen_width);
// The visible page alone, through the palette (black while the graphics
// are off): what shows between the lit dots of the text layer.
void compose_page(const Device& d, uint32_t* out, int top, int bottom, int left, int right);

}  // namespace vk
