// The points of a straight line, as the graphics library's line plots its
// pixels and the map editor's drag paints its cells.
#pragma once

#include <cstdlib>

namespace vk {

// Visits every point between (x1, y1) and (x2, y2), both ends too, in
// order from the first (Bresenham's).
template <class Visit>
void walk_line(int x1, int y1, int x2, int y2, Visit visit) {
    const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
    const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
    for (int err = dx + dy;;) {
        visit(x1, y1);
        if (x1 == x2 && y1 == y2) return;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x1 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y1 += sy;
        }
    }
}

}  // namespace vk
