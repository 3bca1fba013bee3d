/*
 * Draws dots, lines and image records into the two pages of the shared Device, one byte a pixel
 * holding a colour number 0-15. initgraph clears both pages and resets palette and drawing colour;
 * drawing then goes to the active page, which is chosen apart from the visual page. Code that
 * writes a page marks the rows it touched with mark_rows and then reports through changed. The
 * drawing colour, the last result and the failure text live in one GraphState, while pages and
 * palette live in the Device.
 */
#include "graphics.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "line_walk.h"
#include "screen.h"

namespace vk {

// The driver image vk_chp links in. The graphics screen here needs no
// driver code, so it is only a mark that registering it succeeded.
const unsigned char PC98EGC_driver_far[] = "PC-9801 EGC 640x400 16 colours";

namespace {

struct GraphState {
    int result = grOk;
    int colour = 15;
    char message[400] = "";
};

// Built on the first call and shared by all later ones, so a result left by initgraph is still
// there for graphresult.
GraphState& state() {
    static GraphState g;
    return g;
}

bool on_screen(int x, int y) { return x >= 0 && x < screen_width && y >= 0 && y < screen_height; }

// The mask keeps the index within the two pages whatever active_page holds.
uint8_t* active(Device& d) { return &d.page[d.active_page & 1][0][0]; }

// Sets one pixel of the active page; true when it changed.
bool plot(Device& d, int x, int y, int colour) {
    // Dropping dots outside the screen here is what clips line and rectangle, so they may be given
    // corners beyond the edges.
    if (!on_screen(x, y)) return false;
    // Rows lie end to end: x 3, y 2 is byte 2 * 640 + 3 = 1283.
    uint8_t& p = active(d)[y * screen_width + x];
    const auto c = static_cast<uint8_t>(colour & 15);
    if (p == c) return false;
    p = c;
    mark_rows(d, static_cast<int>(d.active_page), y, y + 1);
    return true;
}

// Lets a caller draw many dots and report them once, or not at all when no dot took a new colour.
void note(Device& d, bool any) {
    if (any) changed(d);
}

uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

}  // namespace

// Compares addresses, not contents: a copy of the driver's bytes is refused.
int registerfarbgidriver(const void* driver) { return driver == PC98EGC_driver_far ? PC98EGC : grInvalidDriver; }

void initgraph(int* driver, int* mode, const char* /*path: drivers are built in*/) {
    Device& d = screen();
    GraphState& g = state();
    if (window_failed(d)) {
        // Nothing on the Device has been touched yet. The text is kept apart from the result, so
        // grapherrormsg can still give it after graphresult has reset the code.
        g.result = grNotDetected;
        std::snprintf(g.message, sizeof g.message, "Graphics hardware not detected: %s", d.viewer_error);
        return;
    }
    if (driver && *driver == DETECT) *driver = PC98EGC;
    if (mode) *mode = PC98C16;
    std::memset(d.page, 0, sizeof d.page);
    // Both pages were cleared, so both need their rows marked, not just the active one.
    for (int page = 0; page < page_count; ++page) mark_rows(d, page, 0, screen_height);
    d.active_page = 0;
    d.visual_page = 0;
    set_default_palette(d);
    d.graphics_on = 1;
    g.result = grOk;
    g.colour = 15;
    changed(d);
}

int graphresult() {
    GraphState& g = state();
    const int r = g.result;
    g.result = grOk;  // reading the result resets it, as the old library did
    return r;
}

const char* grapherrormsg(int code) {
    switch (code) {
        case grOk: return "No error";
        case grNoInitGraph: return "(BGI) graphics not installed";
        // The pointer leads into the shared state, so a later failing initgraph overwrites the
        // text a caller still holds.
        case grNotDetected: return state().message[0] ? state().message : "Graphics hardware not detected";
        case grInvalidDriver: return "Invalid device driver file";
        default: return "Graphics error";
    }
}

void closegraph() {
    Device& d = screen();
    // Pages, palette and drawing colour stay as they are; the next initgraph resets them.
    d.graphics_on = 0;
    changed(d);
}

void cleardevice() {
    Device& d = screen();
    std::memset(active(d), 0, screen_width * screen_height);
    mark_rows(d, static_cast<int>(d.active_page), 0, screen_height);
    changed(d);
}

void setrgbpalette(int colour, int red, int green, int blue) {
    if (colour < 0 || colour >= palette_size) return;
    Device& d = screen();
    uint8_t* e = d.palette[colour];
    // Levels keep their low four bits, so 15 stays 15 and 16 becomes 0.
    const uint8_t rgb[3] = {static_cast<uint8_t>(red & 15), static_cast<uint8_t>(green & 15),
                            static_cast<uint8_t>(blue & 15)};
    if (std::memcmp(e, rgb, 3) == 0) return;
    std::memcpy(e, rgb, 3);
    changed(d);
}

void getrgbpalette(int colour, int* red, int* green, int* blue) {
    if (colour < 0 || colour >= palette_size) return;
    const uint8_t* e = screen().palette[colour];
    *red = e[0];
    *green = e[1];
    *blue = e[2];
}

void setcolor(int colour) { state().colour = colour & 15; }

void putpixel(int x, int y, int colour) {
    Device& d = screen();
    note(d, plot(d, x, y, colour));
}

int getpixel(int x, int y) {
    if (!on_screen(x, y)) return 0;
    return active(screen())[y * screen_width + x];
}

void line(int x1, int y1, int x2, int y2) {
    Device& d = screen();
    const int c = state().colour;
    bool any = false;
    // any |= plot(...) calls plot for each dot walked; a short-circuiting || would stop drawing
    // after the first changed dot.
    walk_line(x1, y1, x2, y2, [&](int x, int y) { any |= plot(d, x, y, c); });
    note(d, any);
}

// The corners belong to two sides each; the second pass finds them already in the colour and
// counts them as unchanged.
void rectangle(int left, int top, int right, int bottom) {
    line(left, top, right, top);
    line(right, top, right, bottom);
    line(left, bottom, right, bottom);
    line(left, top, left, bottom);
}

// No report is needed, since this moves later drawing and leaves what is shown alone.
void setactivepage(int page) { screen().active_page = static_cast<uint32_t>(page & 1); }

void setvisualpage(int page) {
    Device& d = screen();
    const auto p = static_cast<uint32_t>(page & 1);
    if (d.visual_page == p) return;
    d.visual_page = p;
    changed(d);
}

unsigned imagesize(int left, int top, int right, int bottom) {
    const int w = std::abs(right - left) + 1;
    const int h = std::abs(bottom - top) + 1;
    // A 16x16 cell has 2 bytes a plane row, so 6 + 16 * 4 * 2 = 134 bytes.
    return 6u + static_cast<unsigned>(h * 4 * ((w + 7) / 8));
}

std::vector<uint8_t> blank_chip() {
    std::vector<uint8_t> chip(imagesize(0, 0, 15, 15), 0);
    chip[0] = 15;  // width - 1, little-endian
    chip[2] = 15;  // height - 1
    return chip;
}

// Record: w-1 and h-1 as 16-bit little-endian, then per row the four plane
// slices for colour bits 3, 2, 1, 0, leftmost pixel in the top bit. The
// last two bytes of the record are not written.
void getimage(int left, int top, int right, int bottom, void* buf) {
    Device& d = screen();
    const int w = right - left + 1, h = bottom - top + 1;
    // Corners given in reverse leave the buffer untouched, although imagesize accepts them in
    // either order.
    if (w <= 0 || h <= 0) return;
    auto* out = static_cast<uint8_t*>(buf);
    out[0] = static_cast<uint8_t>((w - 1) & 0xFF);
    out[1] = static_cast<uint8_t>((w - 1) >> 8);
    out[2] = static_cast<uint8_t>((h - 1) & 0xFF);
    out[3] = static_cast<uint8_t>((h - 1) >> 8);
    // Rounded up to whole bytes: a width of 10 takes 2 bytes a plane row, the last 6 bits being
    // padding.
    const int slice = (w + 7) / 8;
    uint8_t* p = out + 4;
    const uint8_t* page = active(d);
    for (int y = 0; y < h; ++y) {
        for (int plane = 3; plane >= 0; --plane) {
            for (int b = 0; b < slice; ++b) {
                uint8_t byte = 0;
                for (int bit = 0; bit < 8; ++bit) {
                    const int x = left + b * 8 + bit;
                    const int sy = top + y;
                    // Padding bits and dots off the screen are stored as 0. The on_screen test
                    // must come before the page is read, as x and sy may lie outside it.
                    if (b * 8 + bit < w && on_screen(x, sy) && (page[sy * screen_width + x] >> plane & 1))
                        byte |= static_cast<uint8_t>(0x80 >> bit);
                }
                *p++ = byte;
            }
        }
    }
}

bool image_fits(const void* buf, std::size_t size) {
    // The header's four bytes must be there before the sizes can be read from them.
    if (size < 4) return false;
    const auto* in = static_cast<const uint8_t*>(buf);
    const std::size_t w = get16(in) + 1u, h = get16(in + 2) + 1u;
    // Counts only the bytes putimage reads: a 16x16 record passes with 132 bytes, two fewer than
    // imagesize gives.
    return 4 + h * 4 * ((w + 7) / 8) <= size;
}

namespace {

// A plane byte's bits, each spread to its own byte in memory order, the
// leftmost first: one colour bit of 8 dots side by side.
const std::array<uint64_t, 256> spread = [] {
    std::array<uint64_t, 256> t{};
    for (int v = 0; v < 256; ++v) {
        uint8_t lanes[8];
        // For v = 0xA0 the lanes are 1, 0, 1, 0, 0, 0, 0, 0. Filling them as bytes and copying
        // keeps this order on either byte order of the machine.
        for (int i = 0; i < 8; ++i) lanes[i] = static_cast<uint8_t>(v >> (7 - i) & 1);
        std::memcpy(&t[static_cast<std::size_t>(v)], lanes, sizeof lanes);
    }
    return t;
}();

// An op other than OR_PUT and AND_PUT copies. With dot 12 and colour 10, OR gives 14, AND gives 8
// and copying gives 10.
uint8_t apply(int op, uint8_t dot, uint8_t colour) {
    return op == OR_PUT    ? static_cast<uint8_t>(dot | colour)
           : op == AND_PUT ? static_cast<uint8_t>(dot & colour)
                           : colour;
}

}  // namespace

// Takes the sizes from the record's header unchecked, so a record from outside must pass
// image_fits first.
void putimage(int left, int top, const void* buf, int op) {
    Device& d = screen();
    const auto* in = static_cast<const uint8_t*>(buf);
    const int w = get16(in) + 1, h = get16(in + 2) + 1;
    const int slice = (w + 7) / 8;
    // The part of the image on the screen.
    const int x0 = std::max(0, -left), x1 = std::min(w, screen_width - left);
    // In image coordinates: top = -3 starts at image row 3, and top = 390 with 16 rows stops
    // before row 10. Columns are cut the same way, and an image wholly outside leaves an empty
    // range.
    const int y0 = std::max(0, -top), y1 = std::min(h, screen_height - top);
    uint8_t* page = active(d);
    bool any = false;
    int first = screen_height, last = -1;  // the rows changed
    for (int y = y0; y < y1 && x0 < x1; ++y) {
        const uint8_t* planes = in + 4 + y * 4 * slice;  // colour bits 3, 2, 1, 0
        // Indexed by image column, so with a negative left the first x used, -left, lands on
        // screen column 0.
        uint8_t* dots = page + (top + y) * screen_width + left;
        bool row_changed = false;
        for (int b = x0 / 8; b * 8 < x1; ++b) {
            // The first and last bytes may be used in part: x0 = 10 begins in byte 1, with dots 10
            // to 15.
            const int from = std::max(b * 8, x0), to = std::min(b * 8 + 8, x1);
            // Joins the planes for 8 dots at once. A lane holds 0 or 1, so shifting by up to 3
            // never spills into its neighbour; planes 1, 0, 1, 0 give colour 10.
            const uint64_t colours = spread[planes[b]] << 3 | spread[planes[slice + b]] << 2 |
                                     spread[planes[2 * slice + b]] << 1 | spread[planes[3 * slice + b]];
            uint8_t c[8];
            std::memcpy(c, &colours, sizeof c);
            for (int x = from; x < to; ++x) {
                const uint8_t v = apply(op, dots[x], c[x - b * 8]);
                // Compared before the store, while the old dot is still there.
                row_changed |= v != dots[x];
                dots[x] = v;
            }
        }
        if (row_changed) {
            any = true;
            first = std::min(first, top + y);
            last = top + y;
        }
    }
    mark_rows(d, static_cast<int>(d.active_page), first, last + 1);
    note(d, any);
}

}  // namespace vk
