// A map's cells with what stands on them, on the 16-pixel grid of page 0.
#include "rpgkit/map_draw.h"

#include "rpgkit/chips.h"
#include "rpgkit/map_file.h"

namespace rpgkit {

namespace {

void draw_chip(int gx, int gy, int chip, bool opaque) {
    if (opaque) c_oki(static_cast<int16_t>(gx), static_cast<int16_t>(gy), static_cast<int16_t>(chip));
    else c_put(static_cast<int16_t>(gx), static_cast<int16_t>(gy), static_cast<int16_t>(chip));
}

}  // namespace

bool placed(const data& d) { return d.name[0] != '\0'; }

bool on_map(int a, int b) { return a >= 0 && a < map_size && b >= 0 && b < map_size; }

int standing(int a, int b) {
    for (int s = first_map_slot; s < slot_count; ++s)
        if (placed(ch[s]) && ch[s].x == a && ch[s].y == b) return s;
    return -1;
}

bool marked(int e) {
    const uint16_t* w = warp[e];
    // An entry of five zeros is one not in use, not a warp point on cell (0, 0).
    return (w[0] | w[1] | w[2] | w[3] | w[4]) != 0 && on_map(w[0], w[1]);
}

int warp_on(int a, int b) {
    for (int e = 0; e < warp_count; ++e)
        if (marked(e) && warp[e][0] == a && warp[e][1] == b) return e;
    return -1;
}

void masu(int a, int b, int gx, int gy, bool marks) {
    draw_chip(gx, gy, map[a][b], true);
    if (marks && warp_on(a, b) >= 0) draw_chip(gx, gy, warp_mark, false);
    // Every character on the cell, then the heads of those standing on the
    // cell below: the nearer figure is drawn over the farther.
    for (int s = first_map_slot; s < slot_count; ++s) {
        const data& d = ch[s];
        if (!placed(d) || d.x != a || d.y != b) continue;
        draw_chip(gx, gy, d.saiz == 1 ? d.chr : d.chr + 1, false);
    }
    for (int s = first_map_slot; s < slot_count; ++s) {
        const data& d = ch[s];
        if (!placed(d) || d.saiz == 1 || d.x != a || d.y != b + 1) continue;
        draw_chip(gx, gy, d.chr, false);
    }
}

}  // namespace rpgkit
