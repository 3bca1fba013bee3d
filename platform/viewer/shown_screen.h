// What the window shows, kept in the screen's own terms (colour numbers,
// text bytes, the cursor), to find the rows a change touched without
// composing the whole frame: a blink then costs its own rows, not a frame.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/device.h"

namespace vk::viewer {

// A rectangle of the frame's pixels: columns [left, right), rows [top, bottom).
struct Area {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool empty() const { return left >= right || top >= bottom; }
};

// What a take found changed: the screen's contents, and the cells the
// cursor left and lit. Kept apart, a blink beside a change far from it is
// sent as two small areas, not as the large one around both.
struct Changes {
    Area content, cursor;
    bool empty() const { return content.empty() && cursor.empty(); }
    // The areas to send, one or two; their number.
    int areas(Area (&out)[2]) const;
};

// The smallest area that holds both.
inline Area unite(const Area& a, const Area& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return {a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top, a.right > b.right ? a.right : b.right,
            a.bottom > b.bottom ? a.bottom : b.bottom};
}

class ShownScreen {
public:
    ShownScreen();
    // The pixels that differ between what was shown and what the screen
    // holds now with the cursor in blink phase `cursor_on`, which is taken
    // as shown from now on; empty when nothing visible changed. With
    // `written` false the screen's change count has not moved since the
    // last take, and only the cursor is looked at.
    Changes take(Device& d, bool written, bool cursor_on);

private:
    std::vector<uint8_t> page_;  // the visible page's colour numbers
    int page_number_ = 0;        // and which page that was
    uint8_t text_[text_rows][text_cols]{};
    Cell cell_[text_rows][text_cols]{};
    uint8_t palette_[palette_size][3]{};
    bool graphics_on_ = false, cursor_lit_ = false;
    int cursor_row_ = 0, cursor_col_ = 0;
    bool taken_ = false;
};

}  // namespace vk::viewer
