// The mouse on the view: a click moves the cursor, a drag paints, a right
// click takes a chip, the wheel scrolls.
#include <algorithm>

#include "mapedit/mapedit.h"
#include "platform/line_walk.h"

namespace mapedit {

namespace kit = rpgkit;

namespace {

constexpr int wheel_cells = 3;  // a notch of the wheel scrolls the view this far

bool dragging;      // the left button went down on the view
bool drag_painted;  // the drag has made its undo step
int16_t last_a, last_b;

// Paints a cell with the pen, making the drag's one undo step first.
void paint(int a, int b) {
    if (kit::map[a][b] == pen) return;
    if (!drag_painted) {
        remember(take());
        drag_painted = true;
    }
    kit::map[a][b] = pen;
    cell(a, b);
}

// The view moved by `step` cells down (or across), the cursor with it.
void scroll(int step, bool sideways) {
    int16_t &v = sideways ? vx : vy, &c = sideways ? cx : cy;
    const int last = map_size - (sideways ? view_w : view_h);
    const int moved = std::clamp(v + step, 0, last) - v;
    v = static_cast<int16_t>(v + moved);
    c = static_cast<int16_t>(std::clamp(c + moved, 0, map_size - 1));
}

}  // namespace

bool view_cell(int x, int y, int& a, int& b) {
    if (x < 0 || y < 0 || x >= view_w * 16 || y >= view_h * 16) return false;
    a = vx + x / 16;
    b = vy + y / 16;
    return true;
}

void nezumi(const vk::Mouse& m) {
    int a = 0, b = 0;
    const bool on_view = view_cell(m.x, m.y, a, b);
    switch (m.act) {
        case vk::MouseAct::press:
            if (!on_view) return;
            if (m.buttons == vk::mouse_right) {
                toru_at(a, b);
                return;
            }
            cx = static_cast<int16_t>(a);
            cy = static_cast<int16_t>(b);
            dragging = true;
            drag_painted = false;
            last_a = cx;
            last_b = cy;
            return;
        case vk::MouseAct::drag:
            // A drag that was dropped (its press lost) or leaves the view
            // paints up to the view's edge.
            if (!dragging || (m.buttons & vk::mouse_left) == 0) return;
            a = vx + std::clamp(m.x / 16, 0, view_w - 1);
            b = vy + std::clamp(m.y / 16, 0, view_h - 1);
            if (a == last_a && b == last_b && drag_painted) return;
            vk::walk_line(last_a, last_b, a, b, paint);  // every cell between, none skipped
            last_a = cx = static_cast<int16_t>(a);
            last_b = cy = static_cast<int16_t>(b);
            if (drag_painted) oto(cue_edit);
            return;
        case vk::MouseAct::release:
            if (m.buttons == vk::mouse_left) dragging = false;
            return;
        case vk::MouseAct::wheel: scroll(-m.wheel * wheel_cells, m.shift != 0); return;
    }
}

}  // namespace mapedit
