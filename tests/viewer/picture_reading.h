// Reading the picture as a person looks at it, from the pixels of a window
// or a screen: where it lies, and along a row and a column of the probe's
// checkerboard (old pixels of two colours in turn) how wide each old pixel
// came out and how many screen pixels blend two of them. Header only: the
// scaler's tests and the real window's share it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/device.h"
#include "platform/viewer/geometry.h"

namespace vk_test {

// The probe's two colours, 0xRRGGBB: palette 12 (1, 2, 3) and 13 (14, 13, 12).
constexpr uint32_t checker_dark = 0x112233, checker_light = 0xEEDDCC;

struct Look {
    std::vector<double> sizes;  // each old pixel's size, a blending pixel's shares counted to each
    int blended = 0;            // pixels of neither colour
};

// Along `count` pixels from `p`, `step` apart.
inline Look look(const uint32_t* p, int count, int step, uint32_t dark = checker_dark, uint32_t light = checker_light) {
    Look l;
    const int from = (dark >> 8) & 0xFF, to = (light >> 8) & 0xFF;  // the green channels
    auto light_share = [&](uint32_t px) {
        return std::clamp((static_cast<int>((px >> 8) & 0xFF) - from) / double(to - from), 0.0, 1.0);
    };
    bool is_light = light_share(p[0]) > 0.5;
    double size = 0;
    for (int i = 0; i < count; ++i) {
        const uint32_t px = p[static_cast<std::ptrdiff_t>(i) * step] & 0xFFFFFF;
        if (px != dark && px != light) ++l.blended;
        const double mine = is_light ? light_share(px) : 1 - light_share(px);
        if (mine > 0.999) {
            size += 1;
            continue;
        }
        // The edge to the next old pixel lies in this screen pixel.
        l.sizes.push_back(size + mine);
        is_light = !is_light;
        size = 1 - mine;
    }
    l.sizes.push_back(size);
    return l;
}

// The picture as the window shows it on black.
inline bool not_black(uint32_t px) { return px != 0; }
// The checkerboard alone, where other things stand around it (a desktop).
inline bool checkerboard(uint32_t px) { return px == checker_dark || px == checker_light; }

struct PictureReading {
    vk::viewer::Rect at;  // the bounds of what is not black
    Look across, down;    // along a row and a column about the middle, clear of the probe's text
};

inline PictureReading read_picture(const std::vector<uint32_t>& px, int w, int h, bool (*is_picture)(uint32_t)) {
    PictureReading r;
    int left = w, top = h, right = -1, bottom = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (is_picture(px[static_cast<std::size_t>(y) * w + x] & 0xFFFFFF)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0) return r;
    r.at = {left, top, right - left + 1, bottom - top + 1};
    // A line of unblended pixels: the row (column) with the most of them
    // about old row 300 (column 600), clear of the probe's text. A line
    // through a blend of two old rows would show neither.
    auto pure = [&](int x, int y) { return checkerboard(px[static_cast<std::size_t>(y) * w + x] & 0xFFFFFF); };
    int row = top, col = left, best = -1;
    for (int y = top + 280 * r.at.h / vk::screen_height; y < top + 320 * r.at.h / vk::screen_height; ++y) {
        int n = 0;
        for (int x = left; x <= right; ++x) n += pure(x, y);
        if (n > best) best = n, row = y;
    }
    best = -1;
    for (int x = left + 580 * r.at.w / vk::screen_width; x < left + 620 * r.at.w / vk::screen_width; ++x) {
        int n = 0;
        for (int y = top; y <= bottom; ++y) n += pure(x, y);
        if (n > best) best = n, col = x;
    }
    r.across = look(px.data() + static_cast<std::size_t>(row) * w + left, r.at.w, 1);
    r.down = look(px.data() + static_cast<std::size_t>(top) * w + col, r.at.h, w);
    return r;
}

inline std::string sizes_fault(const Look& l, int old_count, const char* what) {
    if (l.sizes.size() != static_cast<std::size_t>(old_count))
        return std::to_string(l.sizes.size()) + " " + what + " in place of " + std::to_string(old_count);
    const auto [least, most] = std::minmax_element(l.sizes.begin(), l.sizes.end());
    if (*most - *least > 1.0)
        return std::string(what) + " from " + std::to_string(*least) + " to " + std::to_string(*most) + " pixels";
    // An edge blends over one screen pixel at most (a blurred picture blends most of them).
    if (l.blended > old_count - 1) return std::to_string(l.blended) + " blended pixels along the " + what;
    return "";
}

// "" when the picture is as the window must show it in `w` by `h`: the
// largest of its proportions, centred, every old pixel within one screen
// pixel of the size of the others, an edge blended over one pixel at most.
inline std::string picture_fault(const PictureReading& r, int w, int h, vk::viewer::Proportions p) {
    const vk::viewer::Rect s = vk::viewer::picture_size(p), a = r.at;
    const std::string where = std::to_string(a.w) + "x" + std::to_string(a.h) + " at " + std::to_string(a.x) + "," +
                              std::to_string(a.y) + " in " + std::to_string(w) + "x" + std::to_string(h);
    if (a.w <= 0) return "no picture in " + where;
    if (std::abs(a.w * s.h - a.h * s.w) > std::max(s.w, s.h)) return "the picture lost its proportions: " + where;
    if (a.w != w && a.h != h) return "the picture does not fill the window: " + where;
    if (std::abs(w - a.w - 2 * a.x) > 1 || std::abs(h - a.h - 2 * a.y) > 1) return "not centred: " + where;
    if (std::string f = sizes_fault(r.across, vk::screen_width, "columns"); !f.empty()) return f + " (" + where + ")";
    if (std::string f = sizes_fault(r.down, vk::screen_height, "rows"); !f.empty()) return f + " (" + where + ")";
    return "";
}

}  // namespace vk_test
