// The editor's screen: the column titles, ten list rows with their chips,
// the cursor's markers, the status and hint lines, the editing of a field
// and the sort by price.
#include <cstdio>

#include "itemtab/itemtab.h"
#include "platform/language.h"

namespace itemtab {

char ni[kind_count][kind_size];
char itcpy[rpgkit::list_rows][80];

namespace {

constexpr int16_t row_marker = 98;
constexpr int16_t column_marker = 54;
constexpr int16_t plain_cell = 10;

// Where a typed field is read: its column and the blanks laid over it
// first. Stepped fields have none.
struct Input {
    int column;
    const char* blanks;
};
constexpr Input inputs[7] = {
    {9, "                   "}, {28, "     "}, {0, nullptr}, {40, "     "}, {46, "     "}, {0, nullptr}, {58, "     "},
};

// A typed field is read at its place on row `row`, over its blanks, with
// the text cursor shown meanwhile.
void begin_input(const Input& in, int row) {
    printf("\x1b[>5l");
    gotoxy(in.column, row);
    printf("%s", in.blanks);
    gotoxy(in.column, row);
}

void end_input() { printf("\x1b[>5h"); }

// Text that is not a number keeps the field's old value.
void typed(const Input& in, int row, int16_t& field) {
    begin_input(in, row);
    scanf("%d", &field);
    end_input();
}

}  // namespace

void title() {
    gotoxy(3, 1);
    printf(_("番号   名前               番    範    能    値    種    飛"));
}

void list(int16_t top) {
    for (int i = 0; i < rpgkit::list_rows; ++i) {
        const int r = top + i;
        const aitemu& a = item[r];
        // A kind outside the table (only a hand-edited file brings one) shows its number.
        char kind[8];
        if (a.syu >= 0 && a.syu < kind_count) std::snprintf(kind, sizeof kind, "%s", ni[a.syu]);
        else std::snprintf(kind, sizeof kind, "%d", a.syu);
        std::snprintf(itcpy[i], sizeof itcpy[i], "%-20s   %5d %5d %5d %5s %5d", a.name, a.hani, a.riki, a.nedan, kind,
                      a.tban);
        gotoxy(3, 2 * i + 2);
        printf("[%3d] %s", r, itcpy[i]);
        gotoxy(26, 2 * i + 2);
        printf("%5d", a.ban);
        c_oki(15, static_cast<int16_t>(2 * i + 1), a.ban);
        c_oki(30, static_cast<int16_t>(2 * i + 1), a.tban);
    }
}

void markers(int16_t row, int16_t column, bool shown) {
    c_oki(0, static_cast<int16_t>(2 * row + 1), shown ? row_marker : plain_cell);
    c_oki(static_cast<int16_t>(3 * column + 11), static_cast<int16_t>(2 * row + 2), shown ? column_marker : plain_cell);
}

void status(int16_t item_no, int16_t top, int16_t row) {
    gotoxy(2, 22);
    printf("dore%2d  ban%2d  sol%2d", item_no, top, row);
    gotoxy(2, 23);
    printf(_("a=終了 / s=save / l=load / q=値段順整理"));
}

void settei(int16_t row, int16_t item_no, int16_t column) {
    aitemu& a = item[item_no];
    const int line = 2 * row + 2;
    switch (column) {
        case 0:
            begin_input(inputs[0], line);
            scanf("%s", a.name);  // one word, cut to 19 bytes on a character boundary
            end_input();
            break;
        case 1:
            typed(inputs[1], line, a.ban);
            if (a.ban > 256) a.ban = 40;
            break;
        case 2: a.hani = static_cast<int16_t>(a.hani + 1 > 9 ? 1 : a.hani + 1); break;
        case 3: typed(inputs[3], line, a.riki); break;
        case 4: typed(inputs[4], line, a.nedan); break;
        case 5: a.syu = static_cast<int16_t>(a.syu + 1 > 15 ? 0 : a.syu + 1); break;
        case 6:
            typed(inputs[6], line, a.tban);
            if (a.tban > 99) a.tban = 40;
            break;
    }
}

// Items 0-99 only, through the spare record 200, as they always were.
void sort_by_price() {
    rpgkit::sort_through_spare(item, file_items, item[item_count], [](const aitemu& a) { return a.nedan; });
}

}  // namespace itemtab
