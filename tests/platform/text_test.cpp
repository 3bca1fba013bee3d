// The text screen: cells, two-byte characters, wrapping, scrolling, the
// escape sequences and the bell.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/console.h"
#include "platform/harness/harness.h"
#include "platform/sjis.h"
#include "tests/support/utf8.h"

namespace {

TEST(Encoding, LiteralsAreShiftJis) {
    EXPECT_EQ(std::strlen("名無し"), 6u);
    EXPECT_EQ(std::string("得点"), std::string("\x93\xbe\x93\x5f"));
    EXPECT_EQ(vk::sjis::to_utf8("\x83\x5c"), utf8(u8"ソ"));  // a trail byte that is a backslash
    EXPECT_EQ(vk::sjis::from_utf8(utf8(u8"ﾛ□")), "\xdb\x81\xa0");
    EXPECT_EQ(vk::sjis::fit("ab名前", 3), 2u);  // never half a character
    EXPECT_EQ(vk::sjis::fit("ab名前", 5), 4u);
}

TEST(Text, CellsHoldShiftJisAndTwoByteCharactersFillTwoCells) {
    vk::TestScreen s;
    vk::gotoxy(2, 4);
    vk::printf("残りの駒 =%3d", 380);
    EXPECT_EQ(s.row(4), utf8(u8" 残りの駒 =380"));
    const vk::Device& d = s.device();
    EXPECT_EQ(d.cell[3][1], vk::Cell::lead);
    EXPECT_EQ(d.cell[3][2], vk::Cell::trail);
    EXPECT_EQ(d.cursor_col, 2 + 8 + 5);
    vk::gotoxy(40, 1);
    vk::printf("ﾛ");  // half-width katakana: one cell
    EXPECT_EQ(d.cell[0][39], vk::Cell::single);
    EXPECT_EQ(d.cursor_col, 41);
    // Led by the boundary bytes of both lead ranges: two cells each; the
    // bytes beside the ranges and the katakana's ends one cell each.
    vk::gotoxy(1, 6);
    vk::printf("\x9F\x40\xE0\x40\xFC\x4B\xA1\xDF\x80");
    EXPECT_EQ(s.row(6).substr(0, utf8(u8"檗漾黑｡ﾟ").size()), utf8(u8"檗漾黑｡ﾟ"));
    const vk::Cell l = vk::Cell::lead, t = vk::Cell::trail, one = vk::Cell::single;
    const vk::Cell want[] = {l, t, l, t, l, t, one, one, one};
    for (int c = 0; c < 9; ++c) EXPECT_EQ(d.cell[5][c], want[c]) << "column " << c + 1;
}

// The cells of a row from column 1, a byte and a kind each: the row as the
// test reader prints it would show an orphaned half as a blank.
std::string cells(const vk::Device& d, int row, int n) {
    std::string out;
    for (int c = 0; c < n; ++c) {
        const vk::Cell k = d.cell[row - 1][c];
        out += k == vk::Cell::lead ? 'l' : k == vk::Cell::trail ? 't' : k == vk::Cell::single ? 's' : '?';
    }
    return std::string(reinterpret_cast<const char*>(d.text[row - 1]), static_cast<std::size_t>(n)) + " " + out;
}

// Writing over either half of a two-byte character blanks the other half,
// so no cell is left as half of a character (a screen holding one is
// refused when a child program attaches to it).
TEST(Text, OverwritingEitherHalfBlanksTheOtherHalf) {
    struct Step {
        int col;
        const char* text;
        const char* cells;  // columns 1 to 6 after it: bytes, then kinds
    } steps[] = {
        {1, "□□□", "\x81\xa0\x81\xa0\x81\xa0 ltltlt"},
        {2, "x", " x\x81\xa0\x81\xa0 ssltlt"},   // over the first's trail half
        {5, "y", " x\x81\xa0y  ssltss"},         // over the third's lead half
        {4, "▲", " x \x81\xa3  ssslts"},         // a trail half and a single
        {1, "□□", "\x81\xa0\x81\xa0   ltltss"},  // the lead half of ▲: its trail half goes
        {2, "▲", " \x81\xa3    sltsss"},         // a trail half and a lead half
    };
    vk::TestScreen s;
    for (const Step& st : steps) {
        vk::gotoxy(st.col, 1);
        vk::printf("%s", st.text);
        EXPECT_EQ(cells(s.device(), 1, 6), st.cells) << st.text << " at column " << st.col;
    }
}

TEST(Text, OutputWrapsAtColumn80AndScrollsAtRow25) {
    vk::TestScreen s;
    vk::gotoxy(78, 1);
    vk::printf("abcd");
    EXPECT_EQ(s.row(1).substr(77), "abc");
    EXPECT_EQ(s.row(2), "d");
    vk::gotoxy(80, 3);
    vk::printf("字");  // does not straddle: goes to the next row whole
    EXPECT_EQ(s.row(4), utf8(u8"字"));

    vk::gotoxy(1, 1);
    vk::printf("top");
    vk::gotoxy(1, 25);
    vk::printf("bottom\nnext");
    EXPECT_EQ(s.row(24), "bottom");
    EXPECT_EQ(s.row(25), "next");
    EXPECT_EQ(s.row(1), "d");  // the old first row scrolled away
    EXPECT_EQ(s.device().cursor_row, 25);
}

// text_end tells what printf does: where the position ends, and whether
// the text would scroll the screen (a row's last cell written on row 25, a
// two-byte character that cannot start on column 80 of row 25).
TEST(Text, TextEndTellsWherePrintfLeavesThePositionAndWhenItWouldScroll) {
    const struct {
        int col, row;
        const char* text;
    } cases[] = {
        {1, 1, "abc"},
        {78, 1, "abcd"},
        {79, 3, "x字"},
        {80, 3, "字"},
        {79, 24, "字"},
        {79, 25, "a"},
        {80, 25, "a"},
        {79, 25, "字"},
        {80, 25, "字"},
        {78, 25, "字"},
        {70, 24, "名無しの名前 "},
        {1, 25, ""},
    };
    for (const auto& c : cases) {
        vk::TestScreen s;
        vk::gotoxy(1, 10);
        vk::printf("mark");  // on row 9 once the screen scrolled
        vk::gotoxy(c.col, c.row);
        vk::printf("%s", c.text);
        const vk::Device& d = s.device();
        const bool scrolled = s.row(10) != "mark";
        int col = c.col, row = c.row;
        const bool fits = vk::text_end(c.text, col, row);
        const std::string where = std::string(c.text) + " at " + std::to_string(c.col) + "," + std::to_string(c.row);
        EXPECT_EQ(fits, !scrolled) << where;
        if (fits) {
            EXPECT_EQ(col, d.cursor_col) << where;
            EXPECT_EQ(row, d.cursor_row) << where;
        } else {
            EXPECT_EQ(col, c.col) << where << ": left as it was";
            EXPECT_EQ(row, c.row) << where;
        }
    }
}

// Stops every 8 columns; the last one is the row's end, where a tab wraps
// like any character (and at the bottom row scrolls).
TEST(Text, TabsMoveToTheNextStopAndWrapAtTheRowsEnd) {
    struct Case {
        int from;
        int col, row;  // where the cursor is after the tab
    };
    for (const Case c : {Case{1, 9, 3}, {8, 9, 3}, {9, 17, 3}, {72, 73, 3}, {73, 1, 4}, {79, 1, 4}, {80, 1, 4}}) {
        vk::TestScreen s;
        vk::gotoxy(1, 3);
        vk::printf("%s", std::string(80, 'x').c_str());
        vk::gotoxy(c.from, 3);
        vk::printf("\t");
        EXPECT_EQ(s.device().cursor_col, c.col) << "from " << c.from;
        EXPECT_EQ(s.device().cursor_row, c.row) << "from " << c.from;
        std::string want(80, 'x');  // the tab blanks the cells it passes
        for (int k = c.from; k <= (c.row == 3 ? c.col - 1 : 80); ++k) want[k - 1] = ' ';
        EXPECT_EQ(s.row(3), want.substr(0, want.find_last_not_of(' ') + 1)) << "from " << c.from;
    }
    vk::TestScreen s;
    vk::gotoxy(77, 25);
    vk::printf("\tend");
    EXPECT_EQ(s.row(25), "end");
}

TEST(Text, GotoxyOffTheScreenIsIgnored) {
    vk::TestScreen s;
    vk::gotoxy(10, 5);
    for (auto [c, r] : {std::pair{0, 1}, {81, 1}, {1, 0}, {1, 26}, {-3, -3}}) vk::gotoxy(c, r);
    vk::printf("here");
    EXPECT_EQ(s.row(5), "         here");
}

TEST(Text, EscapesClearAndShowOrHideTheCursorAndBelBeeps) {
    vk::TestScreen s;
    vk::gotoxy(5, 5);
    vk::printf("text\x1b[>5h");
    EXPECT_FALSE(s.device().cursor_shown);
    vk::printf("\x1b[>5l");
    EXPECT_TRUE(s.device().cursor_shown);
    vk::printf("\x1b[2J");
    EXPECT_EQ(s.text(), std::string(25, '\n'));
    EXPECT_EQ(s.device().cursor_col, 1);
    EXPECT_EQ(s.device().cursor_row, 1);

    vk::printf("\a\a");
    vk::sound(440);
    vk::delay(30);
    vk::nosound();
    EXPECT_EQ(s.trace(), "beep\nbeep\nsound 440\ndelay 30\nnosound\n");
    EXPECT_EQ(s.text(), std::string(25, '\n'));  // BEL prints nothing

    vk::gotoxy(3, 3);
    vk::printf("abc");
    vk::textcursor(0);
    EXPECT_FALSE(s.device().cursor_shown);
    vk::clrscr();
    EXPECT_EQ(s.row(3), "");
}

TEST(Text, WritingTheSameTextAgainChangesNothing) {
    vk::TestScreen s;
    vk::gotoxy(2, 21);
    vk::printf("□▲");
    const uint32_t seq = s.device().seq.load();
    vk::gotoxy(2, 21);
    vk::printf("□▲");
    EXPECT_EQ(s.device().seq.load(), seq);
    vk::printf("x");
    EXPECT_GT(s.device().seq.load(), seq);
}

}  // namespace
