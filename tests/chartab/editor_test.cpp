// The editor screen in-process: the list rows and chips, the cursor's
// limits, field editing, the sort and the passes of the key loop.
#include <unistd.h>

#include <filesystem>

#include "tests/chartab/chartab_test.h"

namespace {

using namespace chartab_test;
using chartab::ch;
using EditorScreen = Editor;

const std::string titles = utf8(u8"  番号   名前           番  範  体  強  靭  魔  移  飛  験  精  金  サ");
const std::string hints = utf8(u8" a=終了 / s=save / l=load / q=経験値順整理");

// Row 2i + 2 of a default character r, the markers not on it.
std::string default_row(int r) {
    // The head takes eight characters for a record number up to 999, so 16 bytes leave room for
    // the terminator.
    char head[16];
    std::snprintf(head, sizeof head, "  [%3d] ", r);
    // These are the defaults in screen order: chr 0, hani 1, hmax 1, st 2, cf 3, tie 1, move 4,
    // tban 9, exp 1, mmax 3, gl 0, saiz 2. A change to ch_default must be carried over here.
    return head + utf8(u8"名無し            0  1   1   2   3   1   4   9   1   3   0   2");
}

// No key has been pressed yet, so rows 22 and 23 must still be empty; the status and hint lines
// come with the first pass of the key loop. The default chr 0 with saiz 2 draws chip 0 above chip
// 1.
TEST_F(EditorScreen, StartShowsTitlesAndTenRowsAndTheRestWithTheFirstKey) {
    vk::gotoxy(1, 24);
    vk::printf("left by an earlier program");
    start();
    EXPECT_EQ(row(24), "") << "the text screen is cleared at start";
    EXPECT_EQ(row(1), titles);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(row(2 * i + 2), default_row(i));
        EXPECT_EQ(row(2 * i + 3), "");
        EXPECT_EQ(chip(11, 2 * i + 1), 0) << "upper chip of row " << i;
        EXPECT_EQ(chip(11, 2 * i + 2), 1) << "lower chip of row " << i;
        EXPECT_EQ(chip(26, 2 * i + 2), 9) << "second picture of row " << i;
    }
    EXPECT_EQ(row(22), "");
    EXPECT_EQ(row(23), "");
    EXPECT_EQ(screen.device().cursor_shown, 0u) << "the cursor is hidden while the editor runs";
}

// Any key runs the whole pass; one whose low byte is 0 (here the left
// arrow, 0x3B00) acts on nothing else.
TEST_F(EditorScreen, AKeyWithLowByteZeroRedrawsTheWholePass) {
    start();
    // The table is changed behind the editor's back, so the new values can only reach the screen
    // if the pass draws the rows again from ch.
    ch[4].hani = 7;
    ch[4].chr = 104;
    press("{Left}");
    EXPECT_EQ(chartab::ban + chartab::sol + chartab::doko, 0);
    EXPECT_EQ(row(2), "--" + default_row(0).substr(2));
    EXPECT_EQ(row(3), "                    ^^");
    // Record 4 stands in row 2 * 4 + 2 = 10. The row comes back as UTF-8, where 名無し takes nine
    // bytes for its six cells, so 37 bytes reach cell 34, the end of the hmax column.
    EXPECT_EQ(row(10).substr(0, 37), utf8(u8"  [  4] 名無し          104  7   1"));
    EXPECT_EQ(chip(11, 9), 104);
    EXPECT_EQ(chip(11, 10), 105);
    EXPECT_EQ(row(22), " dore 0 ban 0 sol 0 0");
    EXPECT_EQ(row(23), hints);
}

// The top record is ban, the cursor's row is sol, and the record under the cursor is dore = ban +
// sol, at most 90 + 9 = 99. "8" and "2" move sol first and scroll ban only at the window's edge.
// The page keys leave sol alone: {Down} from 85 stops at 90, and {Up} from 19 gives 9, while from
// 15 it gives 0, not 5.
TEST_F(EditorScreen, TheCursorAndTheListStopAtTheirLimits) {
    struct Case {
        int ban, sol, doko;
        const char* keys;
        int ban_after, sol_after, doko_after;
    } cases[] = {
        {0, 0, 0, "8", 0, 0, 0},        {0, 3, 0, "8", 0, 2, 0},     {5, 0, 0, "8", 4, 0, 0},
        {90, 9, 0, "2", 90, 9, 0},      {89, 9, 0, "2", 90, 9, 0},   {0, 8, 0, "2", 0, 9, 0},
        {15, 2, 0, "{Up}", 0, 2, 0},    {19, 2, 0, "{Up}", 9, 2, 0}, {85, 2, 0, "{Down}", 90, 2, 0},
        {70, 2, 0, "{Down}", 80, 2, 0}, {0, 0, 0, "4", 0, 0, 0},     {0, 0, 12, "6", 0, 0, 12},
        {0, 0, 11, "6", 0, 0, 12},      {0, 0, 1, "4", 0, 0, 0},
    };
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.keys) + " from ban " + std::to_string(c.ban) + ", sol " + std::to_string(c.sol));
        chartab::ban = static_cast<int16_t>(c.ban);
        chartab::sol = static_cast<int16_t>(c.sol);
        chartab::doko = static_cast<int16_t>(c.doko);
        press(c.keys);
        EXPECT_EQ(chartab::ban, c.ban_after);
        EXPECT_EQ(chartab::sol, c.sol_after);
        EXPECT_EQ(chartab::doko, c.doko_after);
        EXPECT_EQ(chartab::dore, c.ban_after + c.sol_after);
        char top[8];
        std::snprintf(top, sizeof top, "[%3d]", c.ban_after);
        EXPECT_EQ(row(2).substr(2, 5), top) << "the top row shows character ban";
        EXPECT_EQ(row(2 * c.sol_after + 2).substr(0, 2), "--");
        // The text array counts from 0, so index 2 * sol + 2 is screen row 2 * sol + 3, the line
        // below the cursor's record. With doko 12 the marker begins at index 68, which is column
        // 69.
        EXPECT_EQ(screen.device().text[2 * c.sol_after + 2][4 * c.doko_after + 20], '^');
    }
    chartab::ban = 90;
    chartab::sol = 9;
    press("2");
    EXPECT_EQ(row(20).substr(0, 7), "--[ 99]") << "the list ends with character 99";
    EXPECT_EQ(row(21).substr(0, 22), "                    ^^");
}

// Each column is typed at its own cell over its blanks, with the cursor
// shown, and sets its own field.
TEST_F(EditorScreen, EachColumnEditsItsField) {
    using rpgkit::data;
    // The column is where the prompt waits, counted from 1, and blanks is the number of cells
    // cleared for it. From doko 2 on the column is 4 * doko + 20; the name and the chip number
    // have places of their own.
    struct Case {
        int doko;
        int16_t data::*field;  // none: the name
        int column, blanks;
    } cases[] = {
        {0, nullptr, 9, 18},      {1, &data::chr, 25, 4}, {2, &data::hani, 28, 4},  {3, &data::hmax, 32, 4},
        {4, &data::st, 36, 4},    {5, &data::cf, 40, 4},  {6, &data::tie, 44, 4},   {7, &data::move, 48, 4},
        {8, &data::tban, 52, 4},  {9, &data::exp, 56, 4}, {10, &data::mmax, 60, 4}, {11, &data::gl, 64, 4},
        {12, &data::saiz, 68, 4},
    };
    start();
    const vk::Device& d = screen.device();
    chartab::sol = 2;
    chartab::dore = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE("column " + std::to_string(c.doko));
        // Every case starts from the defaults, so a value left by the case before cannot pass for
        // this one's result.
        chartab::ch_default();
        chartab::doko = static_cast<int16_t>(c.doko);
        press("{Left}");  // a fresh row
        // No key is queued, so the prompt's wait throws and leaves the console just as the prompt
        // had set it up. That is what lets the cursor's place and the blanks be looked at in the
        // middle of an edit.
        EXPECT_THROW(chartab::key_pass(' '), vk::OutOfKeys) << "no prompt waited";
        EXPECT_EQ(d.cursor_col, c.column);
        EXPECT_EQ(d.cursor_row, 6);
        EXPECT_EQ(d.cursor_shown, 1u) << "the cursor is shown while a field is typed";
        // Row 6 and the column count from 1 but the text array from 0, hence the index 5 and the
        // column less one.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&d.text[5][c.column - 1]), c.blanks),
                  std::string(c.blanks, ' '));

        data want = ch[2];
        // The memcmp below covers the whole record, so strcpy matters here: it writes "30" and its
        // terminator and leaves the old name's later bytes. An editor that cleared the rest of the
        // name would fail the comparison.
        if (c.field == nullptr) std::strcpy(want.name, "30");
        else want.*c.field = 30;
        if (c.field == &data::chr) want.saiz = 1;  // a chip below 100 is one cell
        if (c.field == &data::hmax) want.hp = 30;  // hp follows hmax
        if (c.field == &data::mmax) want.mp = 30;  // mp follows mmax
        edit("30");
        EXPECT_EQ(d.cursor_shown, 0u) << "hidden again after the field";
        EXPECT_EQ(std::memcmp(&ch[2], &want, sizeof want), 0);
    }
}

// The typed number is first taken as its low 16 bits, however long; then
// one above 255 becomes 100, and one below 0 stays, a one-cell character
// drawn as plain cells.
TEST_F(EditorScreen, TheChipNumberSetsTheSizeAndALargeOneBecomes100) {
    struct Case {
        const char* typed;
        int chr, saiz, upper, lower;
    } cases[] = {
        {"300", 100, 2, 100, 101},   {"99", 99, 1, 99, 11},
        {"255", 255, 2, 255, -1},    {"100", 100, 2, 100, 101},
        {"2", 2, 1, 2, 11},          {"256", 100, 2, 100, 101},
        {"65535", -1, 1, 0, 11},     {"99999999999999999999", -1, 1, 0, 11},
        {"-1", -1, 1, 0, 11},        {"32768", -32768, 1, 0, 11},
        {"65791", 255, 2, 255, -1},  {"65792", 100, 2, 100, 101},
        {"65636", 100, 2, 100, 101},
    };
    start();
    chartab::doko = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("typed ") + c.typed);
        edit(c.typed);
        EXPECT_EQ(ch[0].chr, c.chr);
        EXPECT_EQ(ch[0].saiz, c.saiz);
        EXPECT_EQ(chip(11, 1), c.upper);
        if (c.lower >= 0) {
            EXPECT_EQ(chip(11, 2), c.lower) << "the lower cell";
        }
    }
    ch[0].chr = 300;  // from a hand-edited file
    edit("abc");
    EXPECT_EQ(ch[0].chr, 100) << "the rule holds for a kept value too";
}

// Neither hp nor mp has a column among the thirteen edited ones, so they follow the maximum typed
// in columns 3 and 10.
TEST_F(EditorScreen, HmaxAndMmaxFillHpAndMp) {
    start();
    chartab::doko = 3;
    edit("30");
    chartab::doko = 10;
    edit("12");
    EXPECT_EQ(ch[0].hmax, 30);
    EXPECT_EQ(ch[0].hp, 30);
    EXPECT_EQ(ch[0].mmax, 12);
    EXPECT_EQ(ch[0].mp, 12);
}

TEST_F(EditorScreen, ANumberPromptGivenTextKeepsTheOldValue) {
    start();
    chartab::doko = 9;
    ch[0].exp = 41;
    edit("abc");
    EXPECT_EQ(ch[0].exp, 41);
    edit("-7");
    EXPECT_EQ(ch[0].exp, -7);
}

// A full-width character takes two bytes, so nine of them fill 18 and a tenth would be split at
// byte 19; half-width kana take one byte and 19 of them fit. What follows the first word must be
// gone before the next case, or the next prompt would read it as its own answer.
TEST_F(EditorScreen, ATypedNameIsOneWordCutTo19BytesOnACharacterBoundary) {
    struct Case {
        std::string typed;
        const char* name;
    } cases[] = {
        {utf8(u8"勇者"), "勇者"},
        {"Alex the brave", "Alex"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNOPQRS"},
        {utf8(u8"あいうえおかきくけこさ"), "あいうえおかきくけ"},
        {utf8(u8"ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄ"), "ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃ"},
    };
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        edit(c.typed);
        EXPECT_STREQ(ch[0].name, c.name);
    }
}

// A 19-byte name and eleven numbers of six characters: 85 bytes, held whole.
TEST_F(EditorScreen, TheLongestRowLineIsHeldWhole) {
    start();
    std::strcpy(ch[0].name, "ABCDEFGHIJKLMNOPQRS");
    for (int16_t rpgkit::data::*f : {&rpgkit::data::hani, &rpgkit::data::hmax, &rpgkit::data::st, &rpgkit::data::cf,
                                     &rpgkit::data::tie, &rpgkit::data::move, &rpgkit::data::tban, &rpgkit::data::exp,
                                     &rpgkit::data::mmax, &rpgkit::data::gl, &rpgkit::data::saiz})
        ch[0].*f = -32768;
    press("{Left}");
    std::string want = "ABCDEFGHIJKLMNOPQRS";
    for (int i = 0; i < 11; ++i) want += "-32768";
    EXPECT_EQ(std::string(chartab::itcpy[0]), want);
    // On the screen it runs on into the row below, as a console line does.
    std::string numbers;
    for (int i = 0; i < 11; ++i) numbers += "-32768";
    // The line is printed whole from column 9, so its numbers begin at column 28. The chip number
    // covers columns 25 to 27, where Q, R and S would stand. Columns 28 to 80 hold 53 of the 66
    // characters, and the other 13 run into row 3.
    EXPECT_EQ(row(2), "--[  0] ABCDEFGHIJKLMNOP  0" + numbers.substr(0, 53));
    EXPECT_EQ(row(3).substr(0, 13), numbers.substr(53));
}

// An unsigned comparison would put D's -1 last, not first. The order of equals is fixed too:
// exchanging each place with any smaller later one turns A B C D E into D E C B A, so B comes
// before A though both have 5.
TEST_F(EditorScreen, TheSortIsBySignedExperienceUnstableAndShowsFromTheNextKey) {
    start();
    const char* names[] = {"A", "B", "C", "D", "E", "F", "G"};
    const int16_t exps[] = {5, 5, 3, -1, 0, 50, 50};
    for (int i = 0; i < 100; ++i) {
        ch[i].exp = static_cast<int16_t>(i < 7 ? exps[i] : 100 + i);
        if (i < 7) std::strcpy(ch[i].name, names[i]);
        // The old index is stamped into get, which the list does not show, to prove that the sort
        // moves whole records and not only names and experience.
        ch[i].get[0] = static_cast<int16_t>(i);
    }
    press("{Left}");
    const std::string before = row(2);
    press("q");
    EXPECT_EQ(row(2), before) << "the list shows the old order until the next key";
    // F and G, equal and alone, are never exchanged.
    const char* order[] = {"D", "E", "C", "B", "A", "F", "G"};
    const int old_index[] = {3, 4, 2, 1, 0, 5, 6};
    for (int i = 0; i < 7; ++i) {
        EXPECT_STREQ(ch[i].name, order[i]) << "place " << i;
        EXPECT_EQ(ch[i].get[0], old_index[i]) << "the whole record moves";
    }
    for (int i = 7; i < 100; ++i) EXPECT_EQ(ch[i].exp, 100 + i);
    press("{Left}");
    EXPECT_EQ(row(2).substr(0, 9), "--[  0] D");
}

// The window holds a close while the roster has edits its file lacks: an
// edit or the sort says so, a save or load that succeeded takes it back.
TEST_F(EditorScreen, EditsCountAsUnsavedUntilTheRosterIsSavedOrLoaded) {
    start();
    auto unsaved = [&] { return screen.device().unsaved_pid.load() == getpid(); };
    // The folder has no roster yet, so the table holds defaults that no file has; that alone does
    // not count as an edit.
    EXPECT_FALSE(unsaved()) << "at start";
    press("26{Down}");  // the cursor and the list move
    EXPECT_FALSE(unsaved());
    edit("Hero");
    EXPECT_TRUE(unsaved()) << "after a name typed";
    press("s");
    EXPECT_FALSE(unsaved()) << "after a save";
    press("q");
    EXPECT_TRUE(unsaved()) << "after the sort";
    // This load succeeds only because the "s" above wrote the file; a failed load would not take
    // the mark back.
    press("l");
    EXPECT_FALSE(unsaved()) << "after a load";
    edit("Hero");
    std::filesystem::remove("chrpara.dat");
    // A folder under the roster's name cannot be replaced by a file, which makes the save fail.
    std::filesystem::create_directory("chrpara.dat");
    press("s");
    EXPECT_TRUE(unsaved()) << "after a failed save";
}

}  // namespace
