// The drawing tools. Each reads the working copy from the preview and
// changes it only through nuri, so grid and preview always agree.
#include "platform/language.h"
#include "vk_chp/vk_chp.h"

namespace vk_chp {

int16_t c_idou[16];
int16_t moto, ato;
int16_t pban;

namespace {

// Chip pixel (c, r), 0-based, of the working copy.
int pixel(int c, int r) { return getpixel(301 + c, 21 + r); }

}  // namespace

void nuri_all() {
    for (int r = 1; r <= 16; ++r)
        for (int c = 1; c <= 16; ++c) nuri(c, r, iro);
}

// Every pixel whose row plus column (1-based) is odd.
void checker() {
    for (int r = 1; r <= 16; ++r)
        for (int c = r % 2 + 1; c <= 16; c += 2) nuri(c, r, iro);
}

void siro_nuki() {
    for (int r = 0; r <= 15; ++r)
        for (int c = 0; c <= 15; ++c) nuri(c + 1, r + 1, pixel(c, r) == 0 ? 15 : 0);
}

// Four neighbours, up, down, left, right; at most 256 calls deep.
void peint(int px, int py) {
    pban = static_cast<int16_t>(pixel(px, py));
    if (pban == iro) return;
    nuri(px + 1, py + 1, iro);
    if (pixel(px, py - 1) == pban && py > 0) peint(px, py - 1);
    if (pixel(px, py + 1) == pban && py < 15) peint(px, py + 1);
    if (pixel(px - 1, py) == pban && px > 0) peint(px - 1, py);
    if (pixel(px + 1, py) == pban && px < 15) peint(px + 1, py);
}

// The picture moves one pixel; what is pushed out comes in at the other edge.
void tateyoko(int k) {
    switch (k) {
        case vk::key_up.ch:
            for (int c = 0; c <= 15; ++c) c_idou[c] = static_cast<int16_t>(pixel(c, 0));
            for (int r = 0; r <= 14; ++r)
                for (int c = 0; c <= 15; ++c) nuri(c + 1, r + 1, pixel(c, r + 1));
            for (int c = 0; c <= 15; ++c) nuri(c + 1, 16, c_idou[c]);
            break;
        case vk::key_down.ch:
            for (int c = 0; c <= 15; ++c) c_idou[c] = static_cast<int16_t>(pixel(c, 15));
            for (int r = 15; r >= 1; --r)
                for (int c = 0; c <= 15; ++c) nuri(c + 1, r + 1, pixel(c, r - 1));
            for (int c = 0; c <= 15; ++c) nuri(c + 1, 1, c_idou[c]);
            break;
        case vk::key_left.ch:
            for (int r = 0; r <= 15; ++r) c_idou[r] = static_cast<int16_t>(pixel(0, r));
            for (int r = 0; r <= 15; ++r)
                for (int c = 0; c <= 14; ++c) nuri(c + 1, r + 1, pixel(c + 1, r));
            for (int r = 0; r <= 15; ++r) nuri(16, r + 1, c_idou[r]);
            break;
        case vk::key_right.ch:
            for (int r = 0; r <= 15; ++r) c_idou[r] = static_cast<int16_t>(pixel(15, r));
            for (int r = 0; r <= 15; ++r)
                for (int c = 15; c >= 1; --c) nuri(c + 1, r + 1, pixel(c - 1, r));
            for (int r = 0; r <= 15; ++r) nuri(1, r + 1, c_idou[r]);
            break;
    }
}

// Only the upper bound is tested, as in the old program: a negative moto
// matches no pixel. Text that is no number leaves 16 and changes nothing.
void p_irekae() {
    moto = ato = 16;
    gotoxy(2, 21);
    printf(_("元の色番号＝"));
    scanf("%d", &moto);
    gotoxy(19, 21);
    printf(_("変更番号＝"));
    scanf("%d", &ato);
    if (moto < 16 && ato < 16)
        for (int r = 0; r <= 15; ++r)
            for (int c = 0; c <= 15; ++c)
                if (pixel(c, r) == moto) nuri(c + 1, r + 1, ato);
    gotoxy(2, 21);
    printf("                                  ");
}

// The working copy becomes chip t in the table; the view goes back to the
// current chip as stored. A number out of range, or none, means c_b.
void c_copy() {
    int16_t t = -1;
    gotoxy(2, 21);
    printf(_("コピー番号＝"));
    scanf("%d", &t);
    if (t < 0 || t > 99) t = c_b;
    getimage(301, 21, 316, 36, entry(t).data());
    hyouzi_a();
    c_hyouzi(c_b);
}

// 5 x 4 copies of the stored current chip, not of the working copy.
void c_box() {
    for (int i = 0; i <= 3; ++i)
        for (int k = 0; k <= 4; ++k) cput(18 + k, 19 + i, entry(c_b));
}

}  // namespace vk_chp
