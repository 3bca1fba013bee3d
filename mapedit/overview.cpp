// The whole map at a glance: all 50 x 50 cells at 8 x 8 pixels (400 x 400,
// the screen's height), each chip drawn at half its size, with the part the
// view shows framed. The cursor keys move the frame and Enter jumps there;
// a click jumps to the frame around the cell clicked.
#include <algorithm>

#include "mapedit/mapedit.h"
#include "platform/language.h"

namespace mapedit {

namespace kit = rpgkit;

namespace {

constexpr int small = 8;          // a cell's pixels across
constexpr int frame_colour = 15;  // the view's frame
constexpr int text_left = 53;     // the text column right of the map

// Every other pixel of chip `n` (and of the character's chip on it, colour
// 0 see-through), read off the chip sheet on page 1.
struct Halves {
    uint8_t px[kit::chip_count][small][small];
    Halves() {
        vk::setactivepage(1);
        for (int n = 0; n < kit::chip_count; ++n)
            for (int y = 0; y < small; ++y)
                for (int x = 0; x < small; ++x)
                    px[n][y][x] = static_cast<uint8_t>(vk::getpixel(n / 16 * 16 + 2 * x, n % 16 * 16 + 2 * y));
        vk::setactivepage(0);
    }
};

void small_chip(const Halves& h, int a, int b, int chip, bool opaque) {
    if (chip < 0 || chip >= kit::chip_count) chip = -1;
    for (int y = 0; y < small; ++y)
        for (int x = 0; x < small; ++x) {
            const int c = chip < 0 ? 0 : h.px[chip][y][x];
            if (opaque || c != 0) vk::putpixel(a * small + x, b * small + y, c);
        }
}

void draw_map(const Halves& h) {
    for (int a = 0; a < map_size; ++a)
        for (int b = 0; b < map_size; ++b) small_chip(h, a, b, kit::map[a][b], true);
    for (int s = first_map_slot; s < slot_count; ++s) {
        const data& d = kit::ch[s];
        if (placed(d) && on_map(d.x, d.y)) small_chip(h, d.x, d.y, d.saiz == 1 ? d.chr : d.chr + 1, false);
    }
}

// The frame of the view at (fx, fy) drawn, or the cells under it again.
void frame(const Halves& h, int fx, int fy, bool shown) {
    const int l = fx * small, t = fy * small, r = (fx + view_w) * small - 1, b = (fy + view_h) * small - 1;
    if (shown) {
        vk::setcolor(frame_colour);
        vk::rectangle(l, t, r, b);
        return;
    }
    for (int a = fx; a < fx + view_w; ++a)
        for (const int c : {fy, fy + view_h - 1}) small_chip(h, a, c, kit::map[a][c], true);
    for (int c = fy; c < fy + view_h; ++c)
        for (const int a : {fx, fx + view_w - 1}) small_chip(h, a, c, kit::map[a][c], true);
    for (int s = first_map_slot; s < slot_count; ++s) {
        const data& d = kit::ch[s];
        if (placed(d) && on_map(d.x, d.y)) small_chip(h, d.x, d.y, d.saiz == 1 ? d.chr : d.chr + 1, false);
    }
}

void about(int fx, int fy) {
    gotoxy(text_left, 2);
    printf(_("全体図 map%d"), ban);
    gotoxy(text_left, 4);
    printf(_("枠 (%2d,%2d)-(%2d,%2d)"), fx, fy, fx + view_w - 1, fy + view_h - 1);
    gotoxy(text_left, 6);
    printf(_("8246      枠を動かす"));
    gotoxy(text_left, 7);
    printf(_("Enter     そこへ飛ぶ"));
    gotoxy(text_left, 8);
    printf(_("クリック  そこへ飛ぶ"));
    gotoxy(text_left, 9);
    printf(_("m ESC     やめる"));
}

}  // namespace

void zentai() {
    const Halves halves;
    vk::cleardevice();
    clrscr();
    draw_map(halves);
    int fx = vx, fy = vy;
    bool jump = false;
    for (;;) {
        frame(halves, fx, fy, true);
        about(fx, fy);
        const rpgkit::CInput in = rpgkit::c_input();
        frame(halves, fx, fy, false);
        if (in.is_mouse) {
            if (in.mouse.act != vk::MouseAct::press || in.mouse.buttons != vk::mouse_left) continue;
            const int a = in.mouse.x / small, b = in.mouse.y / small;
            if (a >= map_size || b >= map_size) continue;
            // The frame centred on the cell, as far as the map allows.
            fx = std::clamp(a - view_w / 2, 0, map_size - view_w);
            fy = std::clamp(b - view_h / 2, 0, map_size - view_h);
            jump = true;
            break;
        }
        const int16_t k = in.key;
        if (k == '8') fy = std::max(fy - 1, 0);
        if (k == '2') fy = std::min(fy + 1, map_size - view_h);
        if (k == '4') fx = std::max(fx - 1, 0);
        if (k == '6') fx = std::min(fx + 1, map_size - view_w);
        if (k == '\r') jump = true;
        if (k == '\r' || k == 'm' || k == 0x1B) break;
    }
    if (jump) {
        // The cursor keeps its place in the view.
        cx = static_cast<int16_t>(fx + (cx - vx));
        cy = static_cast<int16_t>(fy + (cy - vy));
        vx = static_cast<int16_t>(fx);
        vy = static_cast<int16_t>(fy);
    }
    vk::cleardevice();
    gamen();
    text_again();
}

}  // namespace mapedit
