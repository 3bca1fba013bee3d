/*
 * Integer arithmetic that sizes and places the picture, turns text cells and mouse points from one
 * coordinate system to another, and places windows. Sizes and fits all start from picture_size,
 * and first_size falls back on picture_in when the picture at scale 1 does not fit. The functions
 * keep no state, so they can be called in any order. Products of two lengths are widened to long
 * before the division.
 */
#include "geometry.h"

#include <algorithm>
#include <cstdlib>

#include "platform/device.h"

namespace vk::viewer {

Rect picture_size(Proportions p) {
    return {0, 0, screen_width, p == Proportions::square ? screen_height : screen_width * 3 / 4};
}

Rect smallest_window(Proportions p) {
    const Rect s = picture_size(p);
    return {0, 0, s.w / 2, s.h / 2};
}

Rect first_size(int usable_w, int usable_h, Proportions p, bool whole) {
    const Rect s = picture_size(p);
    // Counts in halves to stay in integers. A usable 1920x1080 leaves room for 1728x972; for the
    // 640x400 picture five halves would be 1000 high, so it stops at four and gives 1280x800.
    const int room_w = usable_w - usable_w / 10, room_h = usable_h - usable_h / 10;
    const int step = whole ? 2 : 1;  // in halves
    int halves = 2;
    while ((halves + step) * s.w <= 2 * room_w && (halves + step) * s.h <= 2 * room_h) halves += step;
    // The loop tests only the steps above scale 1, so scale 1 itself is checked here.
    if (halves * s.w <= 2 * room_w && halves * s.h <= 2 * room_h) return {0, 0, halves * s.w / 2, halves * s.h / 2};
    const Rect fit = picture_in(std::max(room_w, 1), std::max(room_h, 1), p, false);
    const Rect least = smallest_window(p);
    return {0, 0, std::max(fit.w, least.w), std::max(fit.h, least.h)};
}

Rect picture_in(int w, int h, Proportions p, bool whole) {
    const Rect s = picture_size(p);
    if (w <= 0 || h <= 0) return {};
    int pw = 0, ph = 0;
    // k is 0 when the window is smaller than the picture, and even with `whole` the fitted size
    // below is then used.
    if (const int k = std::min(w / s.w, h / s.h); whole && k >= 1) {
        pw = k * s.w;
        ph = k * s.h;
    } else if (static_cast<long>(w) * s.h <= static_cast<long>(h) * s.w) {
        pw = w;  // as wide as the window: bars above and below
        // Adding half the divisor rounds to the nearest pixel: a 1000x800 window gives the 640x400
        // picture 1000x625.
        ph = std::max(1, static_cast<int>((static_cast<long>(w) * s.h + s.w / 2) / s.w));
    } else {
        ph = h;
        pw = std::max(1, static_cast<int>((static_cast<long>(h) * s.w + s.h / 2) / s.h));
    }
    return {(w - pw) / 2, (h - ph) / 2, pw, ph};
}

Rect text_cell_in_window(const Rect& picture, int canvas_w, int window_w, int col, int row) {
    if (canvas_w <= 0 || window_w <= 0) return {};
    // Picture pixels of the cell's edges, then the window's, rounded alike
    // so that neighbouring cells meet.
    auto across = [&](int dot) {
        return static_cast<int>((static_cast<long>(picture.x) * screen_width + static_cast<long>(dot) * picture.w) *
                                window_w / (static_cast<long>(canvas_w) * screen_width));
    };
    auto down = [&](int line) {
        // The same window_w / canvas_w ratio serves the vertical too, so no heights are needed.
        return static_cast<int>((static_cast<long>(picture.y) * screen_height + static_cast<long>(line) * picture.h) *
                                window_w / (static_cast<long>(canvas_w) * screen_height));
    };
    constexpr int cell_w = screen_width / text_cols, cell_h = screen_height / text_rows;
    const int x = across((col - 1) * cell_w), y = down((row - 1) * cell_h);
    return {x, y, across(col * cell_w) - x, down(row * cell_h) - y};
}

bool screen_point(const Rect& picture, int canvas_w, int window_w, int wx, int wy, bool clamp, int& x, int& y) {
    if (canvas_w <= 0 || window_w <= 0 || picture.w <= 0 || picture.h <= 0) return false;
    // The canvas's pixels (more than the window's on a high-density
    // screen), then the picture's, floored so each pixel owns its span.
    const long cx = static_cast<long>(wx) * canvas_w / window_w - picture.x,
               cy = static_cast<long>(wy) * canvas_w / window_w - picture.y;
    // Plain division rounds towards zero and would count a point just left of the picture as
    // column 0: with a picture 1280 wide, cx = -1 gives -640 / 1280, which must be -1 to fall
    // outside.
    auto floor_div = [](long a, long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    const long px = floor_div(cx * screen_width, picture.w), py = floor_div(cy * screen_height, picture.h);
    const bool inside = px >= 0 && px < screen_width && py >= 0 && py < screen_height;
    if (!inside && !clamp) return false;
    x = static_cast<int>(std::clamp(px, 0L, static_cast<long>(screen_width - 1)));
    y = static_cast<int>(std::clamp(py, 0L, static_cast<long>(screen_height - 1)));
    return true;
}

bool place_visible(const Rect& window, const std::vector<Rect>& screens) {
    // The top 32 rows must lie wholly on one screen, with 96 pixels of width or the whole of a
    // narrower window; pieces on two screens are not added up.
    const int top_h = std::min(window.h, 32), want_w = std::min(window.w, 96);
    for (const Rect& s : screens) {
        const int across = std::min(window.x + window.w, s.x + s.w) - std::max(window.x, s.x);
        const int down = std::min(window.y + top_h, s.y + s.h) - std::max(window.y, s.y);
        if (across >= want_w && down >= top_h) return true;
    }
    return false;
}

Place clear_of(Place wanted, const std::vector<Place>& taken) {
    // Holds `wanted` by reference, so each pass tests the moved place: from 100,100 with 100,100
    // and 132,132 taken, it ends at 164,164.
    auto near = [&wanted](const Place& p) {
        return std::abs(p.x - wanted.x) < cascade_step && std::abs(p.y - wanted.y) < cascade_step;
    };
    // Each step clears one window at most: as many steps as there are windows.
    for (std::size_t i = 0; i < taken.size() && std::any_of(taken.begin(), taken.end(), near); ++i) {
        wanted.x += cascade_step;
        wanted.y += cascade_step;
    }
    return wanted;
}

}  // namespace vk::viewer
