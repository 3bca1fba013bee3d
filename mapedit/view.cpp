// The view: 40 x 23 cells of the map with what stands on them, the
// cursor's frame over its cell, and the status and hint lines under it.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string_view>

#include "mapedit/mapedit.h"
#include "platform/sjis.h"

namespace mapedit {

int16_t ban, pen, cx, cy, vx, vy;
bool noted;

namespace kit = rpgkit;

namespace {

constexpr int text_width = 79;  // a line that filled row 25 to its end would scroll the screen
constexpr int pen_cell = 19;    // the pen's picture: chip cell (19, 23), under text columns 39-40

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
        for (int gx = 0; gx < view_w; ++gx) masu(vx + gx, vy + gy, gx, gy, true);
}

void cell(int a, int b) {
    if (a >= vx && a < vx + view_w && b >= vy && b < vy + view_h) masu(a, b, a - vx, b - vy, true);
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
    printf(shown ? "□" : "  ");
}

void status() {
    char text[120];
    int n = std::snprintf(text, sizeof text, "map%4d%c x%3d y%3d cell%4d pen%4d", ban, changed() ? '*' : ' ', cx, cy,
                          kit::map[cx][cy], pen);
    n += std::snprintf(text + n, sizeof text - n, "%*s", std::max(2 * pen_cell + 3 - n, 1), "");  // the pen's picture
    if (const int s = standing(cx, cy); s >= 0)
        n += std::snprintf(text + n, sizeof text - n, "[%2d]%-19s", s, kit::ch[s].name);
    if (const int e = warp_on(cx, cy); e >= 0) std::snprintf(text + n, sizeof text - n, " warp%3d", e);
    line(status_row, text);
    c_oki(pen_cell, status_row - 1, pen);
}

void hints() { line(hint_row, "SPC塗る -塗潰 g取る 79選ぶ k一覧 c置く x除く t表 u戻す r進む s保存 l読込 a終了"); }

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
