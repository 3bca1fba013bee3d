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

// What a take found changed: the screen's contents, in bands of rows apart
// from each other, and the cells the cursor left and lit. Kept apart, a
// marker moved in a list and a number changed far below it, or a blink
// beside them, are sent as small areas, not as the large one around all.
struct Changes {
    static constexpr int bands_most = 3;
    static constexpr int areas_most = bands_most + 1;
    // Rows this close to a band join it: sent apart, they would cost more.
    static constexpr int join_gap = 16;
    Area bands[bands_most];
    int band_count = 0;
    Area cursor;
    // Adds `a` to the contents: to the band it meets or lies near, else as a
    // band of its own; with no room for one, the two nearest bands join.
    void touch(const Area& a);
    bool content_empty() const { return band_count == 0; }
    bool empty() const { return content_empty() && cursor.empty(); }
    // The areas to send, one to areas_most, apart from each other, top
    // first; their number.
    int areas(Area (&out)[areas_most]) const;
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
