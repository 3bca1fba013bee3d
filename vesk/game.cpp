// Start-up, the main loop with its blinking cursor and keys, and the
// orderly end.
#include "platform/language.h"
#include "vesk/vesk.h"

namespace vesk {

int main() {
    int driver = vk::DETECT, mode = 0;
    initgraph(&driver, &mode, "");
    srand(vk::time_seed());
    image_alloc();
    clrscr();
    p_load(0);
    c_load();
    vesk_haiti(0);
    vesk_put();
    chk_vesk();

    // The key, the cursor cell, the cursor's blink phase (hand: which of its
    // two shapes) and mati ("waiting"), the count of idle passes.
    int k = 0, x = 10, y = 10, hand = 0, mati = 0;
    do {
        // An idle pass only counts; the 251st is a blink pass without a key.
        const bool hit = kbhit() != 0;
        if (hit || mati > 250) {
            k = 0;
            if (mati < 250) k = pc98key(0) & 0xFF;
            // An idle blink pass acts on no key, so a key that comes while it
            // runs, its pause included, is left for the next pass.
            const bool nokosu = mati >= 250;  // "leave them": the waiting keys stay

            if (k == 'c' || k == 'C') top_ten(tokuten);
            if (k == '5' || k == ' ') koma_kesi(x, y);

            cput(x + 10, y + 1, image[vesk[x][y]].get());
            if (k == '8' && y > 0) --y;
            if (k == '2' && y < 19) ++y;
            if (k == '4' && x > 0) --x;
            if (k == '6' && x < 19) ++x;
            if (k == '7' && c_vesk > 5) {
                c_vesk -= 15;
                vesk_haiti(c_vesk);
                vesk_put();
            }
            if (k == '9' && c_vesk < 80) {
                c_vesk += 15;
                vesk_haiti(c_vesk);
                vesk_put();
            }

            const int gx = 16 * (x + 10), gy = 16 * (y + 1);
            putimage(gx, gy, image[hand == 0 ? 1 : 3].get(), vk::AND_PUT);
            putimage(gx, gy, image[hand == 0 ? 2 : 4].get(), vk::OR_PUT);
            hand = hand == 0 ? 1 : 0;

            mati = 0;
            c_pint = vesk[x][y];
            gotoxy(2, 8);
            printf(_("得点 =%5d "), tokuten);

            delay(30);
            // Keys typed during a key's pass, animations and tones included, are lost.
            if (!nokosu) pc98key(3);
        }
        ++mati;
    } while (k != 'e' && k != 'E');

    owari();
    return 0;
}

}  // namespace vesk
