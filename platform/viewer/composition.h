// What the input method composes: the word typed but not yet given to the
// program, shown at the text cursor in the screen's own glyphs, over the
// text layer and never in it, so that once the word is committed or
// cancelled the screen shows exactly what the program printed. It runs on
// from the cursor as the console writes (a two-byte character never
// straddles two rows); what would fall below the last row is not shown.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/device.h"
#include "shown_screen.h"

namespace vk::viewer {

class Composition {
public:
    // The input method's text (UTF-8) and the part it is converting:
    // `length` characters from `start`; none when `length` is not above 0.
    // A character Shift-JIS cannot hold shows as 〓, as on the old screens.
    void edit(std::string_view utf8, int start, int length);
    void clear() { edit({}, 0, 0); }
    bool empty() const { return chars_.empty(); }
    // Its text changed since it was last taken.
    bool edited() const { return edited_; }

    // The pixels to compose again: those it covered when last taken and
    // those it covers now, from the text cursor of `d`; empty when neither
    // its text nor the cursor moved since.
    Area take(const Device& d);
    // Draws its cells over `frame` (screen_width pixels a row, composed
    // from `d`): the page behind them, the glyphs in white and underlined,
    // the part being converted in reverse.
    void draw(const Device& d, uint32_t* frame) const;

private:
    struct Char {
        uint16_t code;  // a byte, or lead << 8 | trail
        bool wide;
        bool marked;
    };
    struct Place {
        int row, col;  // 0-based; row text_rows and below are not shown
    };
    std::vector<Place> places(const Device& d) const;

    std::vector<Char> chars_;
    bool edited_ = false;
    Area drawn_;
    int cursor_col_ = 0, cursor_row_ = 0;
};

}  // namespace vk::viewer
