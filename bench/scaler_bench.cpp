// `make bench`, the window's scaler: the CPU of one full redraw of the
// picture at full screen (target: under 2 ms on 1920x1200), and of the
// cursor's blink there, in software as the window draws.
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "platform/device.h"
#include "platform/viewer/geometry.h"
#include "platform/viewer/scaler.h"

namespace {

using vk::viewer::Area;
using vk::viewer::Proportions;
using vk::viewer::Rect;

constexpr double full_target_ms = 2.0;

double thread_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The median CPU of drawing `area` into a `w` by `h` window, the picture
// placed as the window places it.
double median_ms(int w, int h, Proportions p, bool whole, Area area, int rounds) {
    std::vector<uint32_t> frame(vk::screen_width * vk::screen_height), window(static_cast<std::size_t>(w) * h);
    std::mt19937 random(1);
    for (uint32_t& px : frame) px = 0xFF000000 | (random() & 0xF0F0F0);  // 16 levels a channel, as the palette's
    const Rect at = vk::viewer::picture_in(w, h, p, whole);
    vk::viewer::Scaler s;
    s.resize(at.w, at.h, !whole);
    uint32_t* picture = window.data() + static_cast<std::size_t>(at.y) * w + at.x;
    std::vector<double> ms;
    for (int i = 0; i < rounds; ++i) {
        frame[static_cast<std::size_t>(i) % frame.size()] ^= 0x101010;  // a change each time
        const double start = thread_cpu_ms();
        s.draw(frame.data(), area, picture, w);
        ms.push_back(thread_cpu_ms() - start);
    }
    std::nth_element(ms.begin(), ms.begin() + rounds / 2, ms.end());
    return ms[static_cast<std::size_t>(rounds / 2)];
}

}  // namespace

int main() {
    struct Case {
        const char* what;
        int w, h;
        Proportions p;
        bool whole;
    };
    const Case cases[] = {
        {"1920x1200 full screen, square pixels (3x)", 1920, 1200, Proportions::square, false},
        {"1920x1200 full screen, 4:3 (2.5x by 3x)", 1920, 1200, Proportions::old_monitor, false},
        {"1920x1200 full screen, whole numbers only", 1920, 1200, Proportions::square, true},
        {"1919x1199 window (sharp, just under 3x)", 1919, 1199, Proportions::square, false},
        {"1920x1080 full screen (2.7x)", 1920, 1080, Proportions::square, false},
        {"3840x2160 full screen (5.4x)", 3840, 2160, Proportions::square, false},
    };
    const Area whole_frame{0, 0, vk::screen_width, vk::screen_height};
    const Area cursor{160, 384, 168, 400};  // one text cell: the blink
    std::printf(
        "The window's scaler: CPU of one redraw, median of 200 (target: a full redraw at 1920x1200 < %.1f ms)\n",
        full_target_ms);
    bool met = true;
    for (const Case& c : cases) {
        const double full = median_ms(c.w, c.h, c.p, c.whole, whole_frame, 200);
        const double blink = median_ms(c.w, c.h, c.p, c.whole, cursor, 200);
        std::printf("  %-46s full %6.3f ms   blink %6.4f ms\n", c.what, full, blink);
        if (c.w == 1920 && c.h == 1200) met = met && full < full_target_ms;
    }
    std::printf("  full redraw at 1920x1200: %s\n", met ? "meets target" : "MISSES TARGET");
    return 0;
}
