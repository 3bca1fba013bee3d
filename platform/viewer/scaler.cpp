/*
 * Scales the changed part of a frame into the window's picture. resize works out once per size
 * which old pixels lie behind each picture column and row; draw looks up which of those the area
 * reaches, scales old rows across into two line buffers, then copies or blends these down into the
 * output. Before a resize the tables are empty and draw returns an empty Rect. The line buffers
 * are shared by calls, so draws on one Scaler must not overlap.
 */
#include "scaler.h"

#include <algorithm>
#include <cstring>

#include "platform/device.h"

namespace vk::viewer {
namespace {

constexpr uint32_t opaque = 0xFF000000;

// `w`/256 of b and the rest of a, each channel at once.
inline uint32_t mix(uint32_t a, uint32_t b, uint32_t w) {
    // The shares add up to 256, so a channel's sum is at most 255 * 256 = 0xFF00: sixteen bits,
    // which keeps blue from carrying into red.
    const uint32_t v = 256 - w;
    const uint32_t rb = (((a & 0xFF00FF) * v + (b & 0xFF00FF) * w) >> 8) & 0xFF00FF;
    const uint32_t g = (((a & 0xFF00) * v + (b & 0xFF00) * w) >> 8) & 0xFF00;
    return opaque | rb | g;
}

// `n` pixels of a row between two others, `w`/256 of the way to `b`: byte
// by byte, which the compiler does sixteen at a time.
void blend(const uint32_t* a, const uint32_t* b, uint32_t w, uint32_t* out, int n) {
    const auto* pa = reinterpret_cast<const uint8_t*>(a);
    const auto* pb = reinterpret_cast<const uint8_t*>(b);
    auto* po = reinterpret_cast<uint8_t*>(out);
    const uint16_t wb = static_cast<uint16_t>(w), wa = static_cast<uint16_t>(256 - w);
    for (int i = 0; i < 4 * n; ++i) po[i] = static_cast<uint8_t>((pa[i] * wa + pb[i] * wb) >> 8);
}

}  // namespace

void Scaler::Axis::build(int n, int m, bool smooth) {
    from.assign(static_cast<std::size_t>(m), 0);
    weight.assign(static_cast<std::size_t>(m), 0);
    for (int x = 0; x < m; ++x) {
        if (!smooth) {  // the old pixel under the middle of this one
            from[static_cast<std::size_t>(x)] = static_cast<uint16_t>((2 * int64_t{x} + 1) * n / (2 * int64_t{m}));
            continue;
        }
        // The middle of pixel x on the picture enlarged k times, in its
        // pixels: p = (x + 1/2) * k * n / m - 1/2, as a fraction over 2m.
        const int64_t k = std::max<int64_t>(1, (m + n - 1) / n);
        // k * n is at least m, so num is never negative and the division rounds down.
        const int64_t num = (2 * int64_t{x} + 1) * k * n - m, den = 2 * int64_t{m};
        const int64_t j = num / den, frac = num % den;
        // With n = 2 and m = 3, k is 2 and den 6: x = 1 gives num 9, j 1, frac 3, so old pixels 0
        // and 1 at w = 128, while x = 0 and x = 2 each take one old pixel unblended.
        const int i0 = static_cast<int>(j / k), i1 = std::min(n - 1, static_cast<int>((j + 1) / k));
        const int64_t w = (frac * 256 + den / 2) / den;
        if (i1 == i0 || w == 0) {
            from[static_cast<std::size_t>(x)] = static_cast<uint16_t>(i0);
        } else if (w >= 256) {
            from[static_cast<std::size_t>(x)] = static_cast<uint16_t>(i1);
        } else {
            // A weight is stored only where i1 is i0 + 1, so reading from + 1 stays in range.
            from[static_cast<std::size_t>(x)] = static_cast<uint16_t>(i0);
            weight[static_cast<std::size_t>(x)] = static_cast<uint16_t>(w);
        }
    }
}

// Trims from both ends, which works because from never falls as x grows. A blended pixel also
// reads from + 1: with from 0, 0, 1 and weight 0, 128, 0, old [1, 2) gives {1, 3}.
std::pair<int, int> Scaler::Axis::reading(int a, int b) const {
    const int m = static_cast<int>(from.size());
    int first = 0, end = m;
    while (first < m && from[static_cast<std::size_t>(first)] + (weight[static_cast<std::size_t>(first)] ? 1 : 0) < a)
        ++first;
    while (end > first && from[static_cast<std::size_t>(end - 1)] >= b) --end;
    return {first, end};
}

void Scaler::resize(int w, int h, bool smooth) {
    cols_.build(screen_width, std::max(w, 0), smooth);
    rows_.build(screen_height, std::max(h, 0), smooth);
    for (auto& l : line_) l.assign(static_cast<std::size_t>(std::max(w, 0)), 0);
}

void Scaler::scale_row(const uint32_t* src, uint32_t* out, int x0, int x1) const {
    const uint16_t* from = cols_.from.data();
    const uint16_t* weight = cols_.weight.data();
    for (int x = x0; x < x1; ++x) {
        const uint32_t a = src[from[x]];
        out[x] = weight[x] ? mix(a, src[from[x] + 1], weight[x]) : opaque | a;
    }
}

Rect Scaler::draw(const uint32_t* frame, Area area, uint32_t* out, int pitch) {
    const std::pair<int, int> cols = cols_.reading(area.left, area.right), rows = rows_.reading(area.top, area.bottom);
    const int x0 = cols.first, x1 = cols.second, y0 = rows.first, y1 = rows.second;
    if (x0 >= x1 || y0 >= y1) return {};
    int scaled[2] = {-1, -1};  // the old row each line holds
    auto line = [&](int row) {
        std::vector<uint32_t>& l = line_[row & 1];
        if (scaled[row & 1] != row) {
            scale_row(frame + static_cast<std::size_t>(row) * screen_width, l.data(), x0, x1);
            scaled[row & 1] = row;
        }
        return l.data();
    };
    const std::size_t bytes = static_cast<std::size_t>(x1 - x0) * sizeof(uint32_t);
    for (int y = y0; y < y1; ++y) {
        const int row = rows_.from[static_cast<std::size_t>(y)];
        const uint32_t w = rows_.weight[static_cast<std::size_t>(y)];
        uint32_t* dst = out + static_cast<std::ptrdiff_t>(y) * pitch;
        if (w == 0) {
            std::memcpy(dst + x0, line(row) + x0, bytes);
            continue;
        }
        // Neighbouring rows differ in parity, so neither overwrites the other here, and as from
        // never falls each old row is scaled at most once a call.
        blend(line(row) + x0, line(row + 1) + x0, w, dst + x0, x1 - x0);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace vk::viewer
