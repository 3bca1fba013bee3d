// The editor's screen: ten list rows with their chips, the row and column
// markers, the hint and status lines, field editing, the sort by
// experience and the view of the chip sheet.
#include "chartab/chartab.h"
#include "platform/language.h"

namespace chartab {

int16_t ban, sol, doko, dore, k;
char itcpy[list_rows][row_line_size];

namespace {

// The field each cursor column edits; column 0 is the name.
constexpr int16_t data::*field_of[doko_max + 1] = {
    nullptr,     &data::chr,  &data::hani, &data::hmax, &data::st, &data::cf,   &data::tie,
    &data::move, &data::tban, &data::exp,  &data::mmax, &data::gl, &data::saiz,
};

}  // namespace

void midasi() {
    gotoxy(3, 1);
    printf(_("番号   名前           番  範  体  強  靭  魔  移  飛  験  精  金  サ"));
}

void itiran() {
    for (int i = 0; i < list_rows; ++i) {
        const int r = ban + i;
        const data& d = ch[r];
        std::snprintf(itcpy[i], sizeof itcpy[i], "%-18s%4d%4d%4d%4d%4d%4d%4d%4d%4d%4d%4d", d.name, d.hani, d.hmax, d.st,
                      d.cf, d.tie, d.move, d.tban, d.exp, d.mmax, d.gl, d.saiz);
        gotoxy(3, 2 * i + 2);
        printf("[%3d] %s", r, itcpy[i]);
        gotoxy(25, 2 * i + 2);
        printf("%3d", d.chr);
        c_oki(11, static_cast<int16_t>(2 * i + 1), d.chr);
        c_oki(11, static_cast<int16_t>(2 * i + 2), static_cast<int16_t>(d.chr + 1));
        if (d.saiz == 1) c_oki(11, static_cast<int16_t>(2 * i + 2), 11);  // a one-cell character
        c_oki(26, static_cast<int16_t>(2 * i + 2), d.tban);
    }
}

void marker(bool shown) {
    gotoxy(1, 2 * sol + 2);
    printf(shown ? "--" : "  ");
    gotoxy(4 * doko + 21, 2 * sol + 3);
    printf(shown ? "^^" : "  ");
}

// The status line's last number is printed without a width, so a shorter
// chip number leaves the old one's last digits: the old layout.
void hyouzi() {
    gotoxy(2, 23);
    printf(_("a=終了 / s=save / l=load / q=経験値順整理"));
    gotoxy(2, 22);
    printf("dore%2d ban%2d sol%2d %d", dore, ban, sol, ch[dore].chr);
}

void settei(int16_t row, int16_t dare, int16_t column) {
    if (column < 0 || column > doko_max) return;
    data& d = ch[dare];
    const int line = 2 * row + 2;
    const int at = column == 0 ? 9 : column == 1 ? 25 : 4 * column + 20;
    printf("\x1b[>5l");
    gotoxy(at, line);
    printf(column == 0 ? "                  " : "    ");
    gotoxy(at, line);
    if (column == 0) scanf("%s", d.name);      // one word, cut to 19 bytes on a character boundary
    else scanf("%d", &(d.*field_of[column]));  // text that is no number keeps the old value
    printf("\x1b[>5h");
    switch (column) {
        case 1:
            if (d.chr > 255) d.chr = 100;
            d.saiz = d.chr < 100 ? 1 : 2;
            break;
        case 3: d.hp = d.hmax; break;
        case 10: d.mp = d.mmax; break;
    }
}

// Through the spare record 100.
void seiri() {
    rpgkit::sort_through_spare(ch, roster_size, ch[roster_size], [](const data& d) { return d.exp; });
}

void chip_sheet() {
    setvisualpage(1);
    getch();
    setvisualpage(0);
}

}  // namespace chartab
