// The map's numbers as lists, ten rows to a screen, edited as the item
// editor edits its table: the things, the warp points and the six numbers.
#include <algorithm>

#include "mapedit/mapedit.h"
#include "platform/language.h"
#include "rpgkit/list_cursor.h"

namespace mapedit {

namespace kit = rpgkit;

namespace {

constexpr int16_t row_marker = 98;
constexpr int16_t column_marker = 54;
constexpr int16_t plain = 10;
constexpr int field_width = 8;  // "%8d" from text column 9 on

// Hyou ("table"): one of the lists, its title, its size and its column
// titles. The titles say what the family's files say of each number; where
// nothing says what a number means, the title says so.
struct Hyou {
    const char* name;
    const char* about;  // the second title line
    int rows, cols;
    const char* titles[5];  // over the columns
};

constexpr Hyou hyou[] = {
    {N_("物 (もの) 100 項目 x 4 つの数"),
     N_("4 つの数が何かはどのファイルにも書かれていません"),
     kit::mono_count,
     4,
     {N_("数0?"), N_("数1?"), N_("数2?"), N_("数3?")}},
    {N_("ワープ 20 項目 x 5 つの数"),
     N_("x y: このマップのマス  数2-4: ゲームが使う (見本では行き先のマップと x y)"),
     kit::warp_count,
     5,
     {"x", "y", N_("数2?"), N_("数3?"), N_("数4?")}},
    {N_("マップの数 6 つ"), N_("6 つの数が何かはどのファイルにも書かれていません"), kit::map_cr_count, 1, {N_("数?")}},
};

int dore;                // "which": the list shown
int16_t top, sol, doko;  // the entry in the top row, the cursor's row and column (doko, "where")

int value(int r, int c) {
    switch (dore) {
        case 0: return kit::mono[r][c];
        case 1: return kit::warp[r][c];
        default: return kit::map_cr[r];
    }
}

void set(int r, int c, int16_t v) {
    switch (dore) {
        case 0: kit::mono[r][c] = v; break;
        case 1: kit::warp[r][c] = static_cast<uint16_t>(v); break;  // typed as the file writes it: signed
        default: kit::map_cr[r] = v; break;
    }
}

int column(int c) { return 9 + field_width * c; }

void markers(bool shown) {
    c_oki(0, static_cast<int16_t>(2 * sol + 1), shown ? row_marker : plain);
    c_oki(static_cast<int16_t>(4 * doko + 7), static_cast<int16_t>(2 * sol + 2), shown ? column_marker : plain);
}

void draw() {
    const Hyou& h = hyou[dore];
    clrscr();
    gotoxy(3, 1);
    printf(_("番号"));
    for (int c = 0; c < h.cols; ++c) {
        gotoxy(column(c), 1);
        printf("%*s", field_width, _(h.titles[c]));
    }
    for (int i = 0; i < kit::list_rows && top + i < h.rows; ++i) {
        gotoxy(3, 2 * i + 2);
        printf("[%3d] ", top + i);
        for (int c = 0; c < h.cols; ++c) printf("%*d", field_width, value(top + i, c));
    }
    gotoxy(3, 22);
    printf("%s", _(h.name));
    gotoxy(3, 23);
    printf("%s", _(h.about));
    gotoxy(1, hint_row);
    printf(_("8246動く SPC入力 クリック選ぶ t次の表 e ESCマップへ"));
    markers(true);
}

// Text that is no number keeps the old value; a number is taken as its low
// 16 bits, so 40000 is a warp point's 40000 and a thing's -25536.
void edit() {
    gotoxy(column(doko), 2 * sol + 2);
    printf("%*s", field_width, "");
    gotoxy(column(doko), 2 * sol + 2);
    char word[16];
    long v = 0;
    if (read_number(word, v) != Typed::number) return;
    const chizu before = take();
    set(top + sol, doko, static_cast<int16_t>(static_cast<uint16_t>(v)));
    if (first_difference(take(), before) >= 0) remember(before);
}

// A click on an entry's row (or the marker row above it) and a column
// puts the cursor there.
void pick(const vk::Mouse& m, const Hyou& h) {
    if (m.act != vk::MouseAct::press || m.buttons != vk::mouse_left) return;
    const int row = m.y / 16 + 1, col = m.x / 8 + 1;
    const int i = (row - 2) / 2, c = (col - column(0)) / field_width;
    if (row < 2 || i >= kit::list_rows || top + i >= h.rows) return;
    sol = static_cast<int16_t>(i);
    if (col >= column(0) && c < h.cols) doko = static_cast<int16_t>(c);
}

}  // namespace

void lists() {
    vk::cleardevice();
    dore = 0;
    top = sol = doko = 0;
    for (;;) {
        draw();
        const rpgkit::CInput in = rpgkit::c_input();
        markers(false);
        const Hyou& h = hyou[dore];
        if (in.is_mouse) {
            pick(in.mouse, h);
            continue;
        }
        const int16_t k = in.key;
        const int last_top = std::max(h.rows - kit::list_rows, 0);
        switch (k) {
            case '8': kit::row_up(sol, top); break;
            case '2':
                if (top + sol + 1 < h.rows) kit::row_down(sol, top, last_top);
                break;
            case vk::key_up.code: kit::page_up(top); break;
            case vk::key_down.code: kit::page_down(top, last_top); break;
            case '4':
                if (doko > 0) --doko;
                break;
            case '6':
                if (doko < h.cols - 1) ++doko;
                break;
            case ' ': edit(); break;
            case 't':
                dore = (dore + 1) % 3;
                top = sol = doko = 0;
                break;
            case 'e':
            case 0x1B:
                vk::cleardevice();
                gamen();
                text_again();
                return;
        }
    }
}

}  // namespace mapedit
