// The frame scaled into the window's pixels, in software. At a whole-number
// scale each old pixel becomes an equal square. Between whole numbers the
// "sharp" scaling of emulators: each old pixel is first enlarged by the
// next whole number up, then the picture takes one smooth step down to its
// exact size, so an edge blends over at most one screen pixel and every old
// pixel keeps nearly the same size. Without smoothing (the whole-number
// setting) each screen pixel takes the nearest old one. Pure: tested and
// measured without a window.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry.h"
#include "shown_screen.h"

namespace vk::viewer {

class Scaler {
public:
    // A picture of `w` by `h` pixels.
    void resize(int w, int h, bool smooth);
    int width() const { return static_cast<int>(cols_.from.size()); }
    int height() const { return static_cast<int>(rows_.from.size()); }
    // Draws what the `area` of `frame` (screen_width by screen_height,
    // 0xAARRGGBB) changes of the picture at `out`, whose rows are `pitch`
    // pixels apart, as opaque 0xFFRRGGBB; the picture's part it drew.
    Rect draw(const uint32_t* frame, Area area, uint32_t* out, int pitch);

private:
    // Each picture column (or row) reads old pixel `from`, and with a
    // `weight` above 0 blends in that share (of 256) of the next one.
    struct Axis {
        std::vector<uint16_t> from, weight;
        void build(int n, int m, bool smooth);
        // The picture's columns (or rows) [first, second) that read old [a, b).
        std::pair<int, int> reading(int a, int b) const;
    };
    void scale_row(const uint32_t* src, uint32_t* out, int x0, int x1) const;

    Axis cols_, rows_;
    std::vector<uint32_t> line_[2];  // old rows scaled across, by the row's parity
};

}  // namespace vk::viewer
