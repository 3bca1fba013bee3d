/*
 * Lays the input method's unfinished text over the composed frame, starting at the text cursor.
 * edit() turns the text into Shift-JIS characters, take() reports which pixels must be composed
 * again, and draw() paints the characters there. Both take() and draw() get their cells from
 * places(), so the area reported matches what is painted as long as text and cursor stay the same
 * between them.
 */
#include "composition.h"

#include <algorithm>

#include "platform/display/frame.h"
#include "platform/display/glyphs/glyphs.h"
#include "platform/sjis.h"

namespace vk::viewer {
namespace {

constexpr uint32_t white = 0xFFFFFFFFu;
constexpr std::string_view no_code = "\x81\xAC";  // 〓, the old screens' mark of a character they lack

// Row `y` of a character's dots, the leftmost in bit 15 (8 or 16 wide).
unsigned dots(uint16_t code, bool wide, int y) {
    const glyphs::Glyph g = wide ? glyphs::full(code) : glyphs::half(static_cast<uint8_t>(code));
    if (!g.rows) return 0;
    // An 8-wide row is one byte, moved up so its leftmost dot also lands in bit 15: 0x41 becomes
    // 0x4100.
    if (g.width == 8) return static_cast<unsigned>(g.rows[y]) << 8;
    return static_cast<unsigned>(g.rows[2 * y]) << 8 | g.rows[2 * y + 1];
}

}  // namespace

void Composition::edit(std::string_view utf8, int start, int length) {
    std::size_t missing = 0;
    const std::string s = sjis::from_utf8(utf8, no_code, missing);
    std::vector<Char> chars;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto b = static_cast<uint8_t>(s[i]);
        const int n = static_cast<int>(chars.size());
        // Counted in characters, not bytes: start 1 and length 2 mark the second and third
        // characters, even if the first took two bytes.
        const bool marked = length > 0 && n >= start && n - start < length;
        // A lead byte at the very end has no trail byte to read and is kept as a single-width
        // character.
        if (sjis::is_lead(b) && i + 1 < s.size()) {
            chars.push_back({static_cast<uint16_t>(b << 8 | static_cast<uint8_t>(s[i + 1])), true, marked});
            ++i;
        } else {
            chars.push_back({b, false, marked});
        }
    }
    // Or-ed in, so an edit that changes nothing does not erase an earlier change that take() has
    // yet to report.
    edited_ |= chars.size() != chars_.size() ||
               !std::equal(chars.begin(), chars.end(), chars_.begin(), [](const Char& a, const Char& b) {
                   return a.code == b.code && a.wide == b.wide && a.marked == b.marked;
               });
    chars_ = std::move(chars);
}

std::vector<Composition::Place> Composition::places(const Device& d) const {
    std::vector<Place> at;
    int row = d.cursor_row - 1, col = d.cursor_col - 1;
    for (const Char& c : chars_) {
        if (c.wide && col == text_cols - 1) {  // as the console wraps a two-byte character
            ++row;
            col = 0;
        }
        at.push_back({row, col});
        col += c.wide ? 2 : 1;
        if (col >= text_cols) {
            ++row;
            col = 0;
        }
    }
    return at;
}

Area Composition::take(const Device& d) {
    if (!edited_ && d.cursor_col == cursor_col_ && d.cursor_row == cursor_row_) return {};
    // Starts inside out, so the first cell sets all four edges; with no visible cell it stays
    // empty.
    Area now{screen_width, screen_height, 0, 0};
    const std::vector<Place> at = places(d);
    for (std::size_t i = 0; i < at.size() && at[i].row < text_rows; ++i) {
        now.left = std::min(now.left, at[i].col * 8);
        now.right = std::max(now.right, (at[i].col + (chars_[i].wide ? 2 : 1)) * 8);
        now.top = std::min(now.top, at[i].row * glyphs::height);
        now.bottom = std::max(now.bottom, (at[i].row + 1) * glyphs::height);
    }
    if (now.empty()) now = {};
    // The old cells are included so that text which shrank or moved away is wiped from the frame.
    const Area a = unite(drawn_, now);
    drawn_ = now;
    edited_ = false;
    cursor_col_ = d.cursor_col;
    cursor_row_ = d.cursor_row;
    return a;
}

void Composition::draw(const Device& d, uint32_t* frame) const {
    const std::vector<Place> at = places(d);
    for (std::size_t i = 0; i < at.size() && at[i].row < text_rows; ++i) {
        const Char& c = chars_[i];
        const int width = c.wide ? 16 : 8, x0 = at[i].col * 8, y0 = at[i].row * glyphs::height;
        // The cells' own text is hidden; the page shows between the dots.
        compose_page(d, frame, y0, y0 + glyphs::height, x0, x0 + width);
        for (int y = 0; y < glyphs::height; ++y) {
            unsigned lit = dots(c.code, c.wide, y);
            // Inverting also sets bits above bit 15, which the mask below never tests. The bottom
            // row is inverted like the rest, so marked text gets no underline.
            if (c.marked) lit = ~lit;
            else if (y == glyphs::height - 1) lit = ~0u;  // the underline
            uint32_t* line = frame + (y0 + y) * screen_width + x0;
            for (int x = 0; x < width; ++x)
                if (lit & (0x8000u >> x)) line[x] = white;
        }
    }
}

}  // namespace vk::viewer
