// The view: 40 x 23 cells of the map with what stands on them, the
// cursor's frame over its cell, and the status and hint lines under it.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string_view>

#include "mapedit/mapedit.h"
#include "platform/language.h"
#include "platform/sjis.h"

namespace mapedit {

int16_t ban, pen, cx, cy, vx, vy;
bool noted, grid;

namespace kit = rpgkit;

namespace {

constexpr int text_width = 79;  // a line that filled row 25 to its end would scroll the screen
constexpr int pen_cell = 19;    // the pen's picture: chip cell (19, 23), under text columns 39-40
constexpr int here_cell = 14;   // the cell's chip: chip cell (14, 23), under text columns 29-30
constexpr int grid_colour = 0;  // black dots on every cell's top and left edge

// The grid over one cell of the view: every other pixel of its top and
// left edges, so the chips still show through.
void grid_over(int gx, int gy) {
    for (int i = 0; i < 16; i += 2) {
        vk::putpixel(gx * 16 + i, gy * 16, grid_colour);
        vk::putpixel(gx * 16, gy * 16 + i, grid_colour);
    }
}

// A map cell in the view, with the grid when it is shown.
void in_view(int a, int b) {
    masu(a, b, a - vx, b - vy, true);
    if (grid) grid_over(a - vx, b - vy);
}

// A line of the text screen from column 1, blanks to its end; a longer
// text is cut on a character boundary.
void line(int row, const char* text) {
    const std::string_view t(text);
    gotoxy(1, row);
    printf("%-*.*s", text_width, static_cast<int>(vk::sjis::fit(t, text_width)), text);
}

}  // namespace

void gamen() {
    for (int gy = 0; gy < view_h; ++gy)
        for (int gx = 0; gx < view_w; ++gx) in_view(vx + gx, vy + gy);
}

void cell(int a, int b) {
    if (a >= vx && a < vx + view_w && b >= vy && b < vy + view_h) in_view(a, b);
}

void follow() {
    if (cx < vx) vx = cx;
    if (cx >= vx + view_w) vx = static_cast<int16_t>(cx - view_w + 1);
    if (cy < vy) vy = cy;
    if (cy >= vy + view_h) vy = static_cast<int16_t>(cy - view_h + 1);
}

// A full-width frame covers exactly the 16 x 16 pixels of its cell.
void cursor(bool shown) {
    gotoxy(2 * (cx - vx) + 1, cy - vy + 1);
    printf(shown ? _("□") : "  ");
}

void status() {
    char text[160];
    const int16_t here = kit::map[cx][cy];
    int n = std::snprintf(text, sizeof text, "map%4d%c x%3d y%3d cell%4d", ban, changed() ? '*' : ' ', cx, cy, here);
    n += std::snprintf(text + n, sizeof text - n, "%*s", std::max(2 * here_cell + 3 - n, 1), "");  // the cell's picture
    n += std::snprintf(text + n, sizeof text - n, "pen%4d", pen);
    n += std::snprintf(text + n, sizeof text - n, "%*s", std::max(2 * pen_cell + 3 - n, 1), "");  // the pen's picture
    if (const int s = standing(cx, cy); s >= 0)
        n += std::snprintf(text + n, sizeof text - n, "[%2d]%s ", s, kit::ch[s].name);
    if (const int e = warp_on(cx, cy); e >= 0) {
        const uint16_t* w = kit::warp[e];
        std::snprintf(text + n, sizeof text - n, _("ワープ%d→%d %d %d"), e, static_cast<int16_t>(w[2]),
                      static_cast<int16_t>(w[3]), static_cast<int16_t>(w[4]));
    }
    line(status_row, text);
    c_oki(here_cell, status_row - 1, here);
    c_oki(pen_cell, status_row - 1, pen);
}

void hints() {
    line(hint_row, marking == 'b' ? _("8246 もう一つの角へ  b その四角を塗る  ESC やめる")
                   : marking == 'v'
                       ? _("8246 もう一つの角へ  v その四角を写す  ESC やめる")
                       : _("SPC塗 -潰 g取 k選 bv角 pP押 c置 x除 f更 w渡 t表 m全 #目 u戻 r進 s保 l読 n新 a終"));
}

void message(const char* format, ...) {
    char text[200];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    line(hint_row, text);
    noted = true;
}

void text_again() {
    clrscr();
    cursor(true);
    status();
    hints();
}

}  // namespace mapedit
