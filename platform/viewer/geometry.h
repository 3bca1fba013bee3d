// Where the picture goes: the window's first size on a screen, the largest
// area of the picture's proportions in a window of any size, and whether a
// remembered place can still be seen on one of the screens. Pure, so it is
// tested without a display.
#pragma once

#include <vector>

namespace vk::viewer {

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Rect&) const = default;
};

// Square pixels (640x400 at 8:5), or the old monitor's picture: the same
// 400 lines at the proportions of 640x480, each line a little taller.
enum class Proportions { square, old_monitor };

// The picture's size at a scale of 1: 640x400, or 640x480 on the old monitor.
Rect picture_size(Proportions p);

// The smallest window: half the picture's size.
Rect smallest_window(Proportions p);

// The window's first size on a screen whose usable area is `usable_w` by
// `usable_h`: the picture at the largest multiple of one half (of one with
// `whole`) that leaves a tenth of the area free, so at least 1.5 where the
// screen allows; on a screen too small for the picture itself, as large
// as fits.
Rect first_size(int usable_w, int usable_h, Proportions p, bool whole);

// Where the picture lies in a window `w` by `h` pixels: the largest area
// of its proportions, centred. With `whole`, at the largest whole-number
// scale that fits, when one does.
Rect picture_in(int w, int h, Proportions p, bool whole);

// Where the text cell (`col`, `row`), counted from 1, lies in the window's
// own coordinates, `window_w` across, for a picture at `picture` in its
// pixels, `canvas_w` across (more than `window_w` on a high-density
// screen): the place the input method's candidate list goes below.
Rect text_cell_in_window(const Rect& picture, int canvas_w, int window_w, int col, int row);

// The pixel of the 640x400 screen under the point (`wx`, `wy`) of the
// window's own coordinates, for a picture as above: false off the picture,
// unless `clamp` (a drag that leaves it), which takes the nearest edge.
bool screen_point(const Rect& picture, int canvas_w, int window_w, int wx, int wy, bool clamp, int& x, int& y);

// Whether a window at `window` (its inner area, where the title bar sits
// just above) can be seen and taken with the mouse: a good piece of its top
// lies on one of the `screens`.
bool place_visible(const Rect& window, const std::vector<Rect>& screens);

// Where a window left at `x`, `y` opens beside the suite's other windows,
// their inner top lefts `taken`: a step of 32 pixels right and down for
// each that lies within 32 pixels of the place, so a second window does not
// hide the first, nor a third the second.
struct Place {
    int x = 0, y = 0;
    bool operator==(const Place&) const = default;
};
constexpr int cascade_step = 32;
Place clear_of(Place wanted, const std::vector<Place>& taken);

}  // namespace vk::viewer
