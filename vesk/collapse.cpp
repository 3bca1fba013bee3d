// Collapse: pieces fall into the holes, empty columns close to the left, a
// cleared board earns its bonus and a new deal; and the count of pieces
// that can still be removed, which ends the game at 0.
#include "platform/language.h"
#include "vesk/vesk.h"

namespace vesk {

// yoko ("across") runs over the columns, tate ("down") over the rows; aki
// ("empty") is whether a column holds no piece.
void otiru() {
    for (int yoko = 19; yoko >= 0; --yoko) {
        bool aki = true;
        for (int tate = 0; tate < 20; ++tate)
            if (vesk[yoko][tate] != 0) aki = false;
        // Column 0 is never closed: the old game kept an emptied left column empty.
        if (aki && yoko > 0)
            for (int i = yoko; i < 20; ++i)
                for (int tate = 0; tate < 20; ++tate) vesk[i][tate] = vesk[i + 1][tate];
        for (int tate = 0; tate < 19; ++tate)
            if (vesk[yoko][tate + 1] == 0)
                for (int i = tate + 1; i > 0; --i) vesk[yoko][i] = vesk[yoko][i - 1];
    }

    int n_vesk = 0;
    for (int yoko = 0; yoko < 20; ++yoko)
        for (int tate = 0; tate < 20; ++tate)
            if (vesk[yoko][tate] != 0) ++n_vesk;
    gotoxy(2, 4);
    printf(_("残りの駒 =%3d"), n_vesk);

    if (n_vesk == 0) {
        vesk_put();
        gotoxy(36, 10);
        printf(_("クリア！！"));
        gotoxy(31, 12);
        printf(_("ボーナス　１００００"));
        tokuten += 10000;
        getch();
        clrscr();
        vesk_haiti(0);
    }
}

// t_k counts the pieces that can be taken (toreru): those beside one of
// their kind.
void chk_vesk() {
    int t_k = 0;
    for (int yoko = 0; yoko < 20; ++yoko)
        for (int tate = 0; tate < 20; ++tate) {
            const int16_t v = vesk[yoko][tate];
            if (v == 0) continue;
            const bool toreru = (tate < 19 && vesk[yoko][tate + 1] == v) || (tate > 0 && vesk[yoko][tate - 1] == v) ||
                                (yoko < 19 && vesk[yoko + 1][tate] == v) || (yoko > 0 && vesk[yoko - 1][tate] == v);
            if (toreru) ++t_k;
        }
    gotoxy(2, 10);
    printf(_("取れる駒　%3d"), t_k);
    if (t_k == 0) {
        gotoxy(32, 6);
        printf(_("ゲームオーバー"));
        getch();
        top_ten(tokuten);
    }
}

}  // namespace vesk
