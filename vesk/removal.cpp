// Group removal: the search that clears and animates a group of touching
// pieces of one kind, and the count-up of the score under one tone.
#include "platform/language.h"
#include "vesk/vesk.h"

namespace vesk {

// Depth first, neighbours up, right, down, left. The start cell is counted
// at its first visit but cleared only when a neighbour leads back to it, so
// a group of n pieces leaves p_cnt at n + 1 and a lone piece at 1.
void vk_pint(int x, int y) {
    if (vesk[x][y] == 0) return;
    if (p_cnt > 0) {
        vesk[x][y] = 0;
        cput(x + 10, y + 1, image[c_pint + 5].get());
        delay(c_vesk);
        cput(x + 10, y + 1, image[c_pint + 10].get());
    }
    ++p_cnt;
    if (y > 0 && vesk[x][y - 1] == c_pint) vk_pint(x, y - 1);
    if (x < 19 && vesk[x + 1][y] == c_pint) vk_pint(x + 1, y);
    if (y < 19 && vesk[x][y + 1] == c_pint) vk_pint(x, y + 1);
    if (x > 0 && vesk[x - 1][y] == c_pint) vk_pint(x - 1, y);
}

// The '5' or blank key at the cursor cell (x, y).
void koma_kesi(int x, int y) {
    p_cnt = 0;
    vk_pint(x, y);
    if (p_cnt > 1) {
        vesk[x][y] = 0;
        for (int i = 0; i < p_cnt; ++i) {
            tokuten += i;
            sound(2 * c_vesk);
            delay(35);
            gotoxy(2, 8);
            printf(_("得点 =%5d "), tokuten);
        }
        nosound();
        otiru();
        vesk_put();
    }
    chk_vesk();
}

}  // namespace vesk
