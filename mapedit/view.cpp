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
bool noted;

namespace kit = rpgkit;

namespace {

constexpr int text_width = 79;  // a line that filled row 25 to its end would scroll the screen
constexpr int pen_cell = 19;    // the pen's picture: chip cell (19, 23), under text columns 39-40

void draw_chip(int gx, int gy, int chip, bool opaque) {
    if (opaque) c_oki(static_cast<int16_t>(gx), static_cast<int16_t>(gy), static_cast<int16_t>(chip));
    else c_put(static_cast<int16_t>(gx), static_cast<int16_t>(gy), static_cast<int16_t>(chip));
}

// A line of the text screen from column 1, blanks to its end; a longer
// text is cut on a character boundary.
void line(int row, const char* text) {
    const std::string_view t(text);
    gotoxy(1, row);
    printf("%-*.*s", text_width, static_cast<int>(vk::sjis::fit(t, text_width)), text);
}

}  // namespace

bool placed(const data& d) { return d.name[0] != '\0'; }

bool on_map(int a, int b) { return a >= 0 && a < map_size && b >= 0 && b < map_size; }

int standing(int a, int b) {
    for (int s = first_map_slot; s < slot_count; ++s)
        if (placed(kit::ch[s]) && kit::ch[s].x == a && kit::ch[s].y == b) return s;
    return -1;
}

bool marked(int e) {
    const uint16_t* w = kit::warp[e];
    // An entry of five zeros is one not in use, not a warp point on cell (0, 0).
    return (w[0] | w[1] | w[2] | w[3] | w[4]) != 0 && on_map(w[0], w[1]);
}

int warp_on(int a, int b) {
    for (int e = 0; e < kit::warp_count; ++e)
        if (marked(e) && kit::warp[e][0] == a && kit::warp[e][1] == b) return e;
    return -1;
}

void masu(int a, int b, int gx, int gy, bool marks) {
    draw_chip(gx, gy, kit::map[a][b], true);
    if (marks && warp_on(a, b) >= 0) draw_chip(gx, gy, warp_mark, false);
    // Every character on the cell, then the heads of those standing on the
    // cell below: the nearer figure is drawn over the farther.
    for (int s = first_map_slot; s < slot_count; ++s) {
        const data& d = kit::ch[s];
        if (!placed(d) || d.x != a || d.y != b) continue;
        draw_chip(gx, gy, d.saiz == 1 ? d.chr : d.chr + 1, false);
    }
    for (int s = first_map_slot; s < slot_count; ++s) {
        const data& d = kit::ch[s];
        if (!placed(d) || d.saiz == 1 || d.x != a || d.y != b + 1) continue;
        draw_chip(gx, gy, d.chr, false);
    }
}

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
    printf(shown ? _("□") : "  ");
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

void hints() { line(hint_row, _("SPC塗る -塗潰 g取る 79選ぶ k一覧 c置く x除く t表 u戻す r進む s保存 l読込 a終了")); }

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
