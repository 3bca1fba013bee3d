// The editor in-process: its screen, the cursor and the list's scrolling,
// stepped and typed fields, the sort by price, and a load that fails.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <vector>

#include "tests/itemtab/itemtab_test.h"
#include "tests/support/utf8.h"

namespace {

using namespace itemtab_test;
using ItemEditor = Editor;

TEST_F(ItemEditor, StartsWithTitlesRowsAndPicturesAndColour0Kept) {
    set(0, "鉄の剣", 41, 1, 12, 300, 0, 95);
    set(9, "火炎", 81, 4, 16, 200, 7, 92);
    // The items go to the files first because start() fills the table from them; values set in
    // memory alone would be replaced.
    ASSERT_TRUE(itemtab::write_items());
    start();

    EXPECT_EQ(cells(3, 1, 4), "番号");
    EXPECT_EQ(cells(10, 1, 4), "名前");
    const char* titles[] = {"番", "範", "能", "値", "種", "飛"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(cells(29 + 6 * i, 1, 2), titles[i]) << "title " << i;

    // Item 0 in row 2: number, name, chip number over the name's end, range, power, price, kind, second chip.
    const struct {
        int col;
        std::string text;
    } row2[] = {{3, "[  0] "}, {9, "鉄の剣"}, {26, "   41"}, {32, "    1"},
                {38, "   12"}, {44, "  300"}, {50, " 武器"}, {56, "   95"}};
    // A literal's byte length serves as its width in cells: a full-width character takes two bytes
    // and two columns, so 鉄の剣 reads six cells from column 9.
    for (const auto& c : row2)
        EXPECT_EQ(cells(c.col, 2, static_cast<int>(c.text.size())), c.text) << "column " << c.col;
    // A page holds ten items, item i of it on text row 2i + 2, so item 9 closes the first page on
    // row 20.
    EXPECT_EQ(cells(3, 20, 10), "[  9] 火炎");
    EXPECT_EQ(cells(50, 20, 5), " 火炎");
    // Chip positions count from 0 in steps two text columns wide: chip column 15 is text column
    // 31, just past the chip number in 26 to 30, and chip row 1 is text row 2.
    EXPECT_EQ(chip(15, 1), 41);
    EXPECT_EQ(chip(30, 1), 95);
    EXPECT_EQ(chip(15, 19), 81);
    EXPECT_EQ(chip(30, 19), 92);
    EXPECT_EQ(chip(15, 3), 60) << "the defaults' coins";

    EXPECT_EQ(chip(0, 1), 0) << "the markers wait for the first key";
    EXPECT_EQ(screen.row(22), "");
    EXPECT_EQ(screen.row(23), "");

    const auto& pal = d().palette;
    EXPECT_EQ((std::array<int, 3>{pal[0][0], pal[0][1], pal[0][2]}), (std::array<int, 3>{0, 0, 0}))
        << "colour 0 keeps its start-up colour; the file's first triple is dropped";
    EXPECT_EQ((std::array<int, 3>{pal[1][0], pal[1][1], pal[1][2]}), (std::array<int, 3>{1, 14, 3}));
    EXPECT_EQ(beeps(screen.trace()), 0);
}

TEST_F(ItemEditor, TheMarkersFollowTheCursorAndChip10WipesThem) {
    start();
    itemtab::pass('x');  // any key draws them
    EXPECT_EQ(chip(0, 1), 98);
    EXPECT_EQ(chip(11, 2), 54) << "under the name's title";
    EXPECT_EQ(cells(2, 22, 20), "dore 0  ban 0  sol 0");
    EXPECT_EQ(cells(2, 23, 39), "a=終了 / s=save / l=load / q=値段順整理");

    // One step down and two to the right take the column marker through (11,4) and (14,4) to
    // (17,4). Each pass has to wipe the place it leaves, which is why the old spots must read chip
    // 10.
    itemtab::pass('2');
    itemtab::pass('6');
    itemtab::pass('6');
    EXPECT_EQ(chip(0, 1), 10);
    EXPECT_EQ(chip(11, 2), 10);
    EXPECT_EQ(chip(14, 4), 10);
    EXPECT_EQ(chip(0, 3), 98);
    EXPECT_EQ(chip(17, 4), 54) << "under 範";
    EXPECT_EQ(cells(2, 22, 20), "dore 1  ban 0  sol 1");
}

TEST_F(ItemEditor, TheCursorAndTheListStopAtTheirLimits) {
    start();
    struct Case {
        int16_t ban, sol;
        int key;
        int16_t want_ban, want_sol;
    };
    // ban is the item at the top of the page, 0 to 190, and sol the cursor's line on it, 0 to 9. A
    // step at the page's edge scrolls the list by one, while a page key moves ban by ten and
    // clamps it: 185 + 10 stops at 190, and 15 - 10 gives 5 but sol stays at 2.
    const Case cases[] = {
        {0, 0, '8', 0, 0},
        {5, 0, '8', 4, 0},
        {5, 3, '8', 5, 2},
        {190, 9, '2', 190, 9},
        {100, 9, '2', 101, 9},
        {0, 4, '2', 0, 5},
        {15, 2, vk::key_up.ch, 0, 2},
        {19, 2, vk::key_up.ch, 9, 2},
        {10, 0, vk::key_up.ch, 0, 0},
        {185, 5, vk::key_down.ch, 190, 5},
        {180, 0, vk::key_down.ch, 190, 0},
        {0, 0, vk::key_down.ch, 10, 0},
    };
    for (const Case& c : cases) {
        // Both are set before every case, so no row depends on where the one before it ended.
        itemtab::ban = c.ban;
        itemtab::sol = c.sol;
        itemtab::pass(c.key);
        EXPECT_EQ(itemtab::ban, c.want_ban) << "key " << c.key << " from ban " << c.ban << ", sol " << c.sol;
        EXPECT_EQ(itemtab::sol, c.want_sol) << "key " << c.key << " from ban " << c.ban << ", sol " << c.sol;
        // dore is the item under the cursor, the top of the page plus the line on it: 190 + 9 is
        // item 199.
        EXPECT_EQ(itemtab::dore, c.want_ban + c.want_sol);
    }
    // The last case left ban at 10, so the top row must already show item 10 without another key.
    EXPECT_EQ(cells(3, 2, 5), "[ 10]");
    itemtab::ban = 190;
    itemtab::pass('x');
    EXPECT_EQ(cells(3, 20, 5), "[199]") << "the list ends with item 199";
    EXPECT_EQ(cells(2, 22, 22), "dore190  ban190  sol 0");
}

TEST_F(ItemEditor, SteppedFieldsWrapAtOnceWithoutAnyText) {
    start();
    const uint32_t cursor = d().cursor_shown;
    struct Case {
        int16_t doko;
        int16_t from, to;
    };
    // The range goes back to 1 from 9 or above and the kind to 0 from 15 or above. Anything lower
    // just gains one, so a negative value climbs (-3 to -2) and is not pulled into range at once.
    for (const Case c : {Case{2, 9, 1}, Case{2, 12, 1}, Case{2, -3, -2}, Case{2, 1, 2}, Case{5, 15, 0}, Case{5, 20, 0},
                         Case{5, -5, -4}, Case{5, 6, 7}}) {
        // start() leaves the cursor on item 0, so the pass edits the same record this reference
        // watches.
        int16_t& field = c.doko == 2 ? item[0].hani : item[0].syu;
        field = c.from;
        itemtab::doko = c.doko;
        itemtab::pass(' ');
        EXPECT_EQ(field, c.to) << "column " << c.doko << " from " << c.from;
        EXPECT_EQ(d().cursor_shown, cursor) << "no escape sequence";
    }
    // The last case stepped the kind from 6 to 7, and the same pass redraws its name.
    EXPECT_EQ(cells(50, 2, 5), " 火炎");
}

TEST_F(ItemEditor, TypedFieldsTakeTheirLimitsAndTextKeepsTheOldValue) {
    start();
    using itemtab::aitemu;
    struct Case {
        int16_t doko;
        const char* typed;
        int16_t aitemu::*field;
        int16_t want;
    };
    // A chip number is first taken as its low 16 bits, however long, then
    // one above 256 becomes 40; one below 0 stays.
    const Case cases[] = {
        {1, "257", &aitemu::ban, 40},
        {1, "32768", &aitemu::ban, -32768},
        {1, "65535", &aitemu::ban, -1},
        {1, "99999999999999999999", &aitemu::ban, -1},
        {1, "18446744073709551617", &aitemu::ban, 1},  // 2^64 + 1
        {1, "65536", &aitemu::ban, 0},
        {1, "65792", &aitemu::ban, 256},
        {1, "65793", &aitemu::ban, 40},
        {1, "-32769", &aitemu::ban, 40},
        {6, "65535", &aitemu::tban, -1},
        {6, "65636", &aitemu::tban, 40},
        {1, "300", &aitemu::ban, 40},
        {1, "256", &aitemu::ban, 256},
        {1, "-7", &aitemu::ban, -7},
        {6, "100", &aitemu::tban, 40},
        {6, "99", &aitemu::tban, 99},
        {3, "1234", &aitemu::riki, 1234},
        {3, "abc", &aitemu::riki, 1234},
        {4, "-50", &aitemu::nedan, -50},
        {4, "x1", &aitemu::nedan, -50},
    };
    // The rows share item 0 and their order matters: "abc" and "x1" are refused, so they must find
    // the 1234 and -50 typed just before them. The wrap is modulo 65536: 65793 becomes 257, over
    // the limit and so 40, while -32769 becomes 32767 and also ends as 40. The second chip's limit
    // is 99, so 65636 wraps to 100 and becomes 40.
    for (const Case& c : cases) {
        itemtab::doko = c.doko;
        // The answer is typed ahead, so the prompt opened by the pass finds its text and Enter
        // waiting.
        screen.type(std::string(c.typed) + "{Enter}");
        itemtab::pass(' ');
        EXPECT_EQ(item[0].*c.field, c.want) << "column " << c.doko << " typed " << c.typed;
        EXPECT_EQ(d().cursor_shown, 0u) << "the cursor is hidden again";
    }
    EXPECT_EQ(cells(26, 2, 5), "   -7");
    EXPECT_EQ(chip(15, 1), 0) << "a chip number off the sheet draws a plain cell";
    EXPECT_EQ(chip(30, 1), 99);

    itemtab::doko = 0;
    // Ten kana take 20 bytes. Nine fit in 18, and the nineteenth byte cannot hold half of the
    // tenth.
    screen.type(utf8(u8"あいうえおかきくけこ{Enter}"));
    itemtab::pass(' ');
    EXPECT_STREQ(item[0].name, "あいうえおかきくけ") << "cut to 19 bytes on a character boundary";
    // The chip number starts at column 26, in the middle of the ninth kana at 25 and 26, so that
    // kana disappears whole and eight remain.
    EXPECT_EQ(cells(9, 2, 20), "あいうえおかきく    ") << "the chip number covers the name's last cells";
}

// A chip number read from a file is its low 16 bits, as a typed one, and
// keeps its value: the limits are the prompt's. One outside 0-255 draws a
// plain cell.
TEST_F(ItemEditor, AChipNumberReadWrapsTo16BitsAndKeepsItsValue) {
    const struct {
        const char* written;
        int16_t ban;
        int drawn;
    } cases[] = {
        {"65535", -1, 0},    {"99999999999999999999", -1, 0},
        {"300", 300, 0},     {"256", 256, 0},
        {"-1", -1, 0},       {"65791", 255, 255},
        {"65637", 101, 101},
    };
    std::string file;
    // The second chip is written as 65736 in every record and wraps to 200, which shows that it
    // takes the same 16-bit path as the first.
    for (const auto& c : cases) file += std::string("品 ") + c.written + " 1 0 1 0 65736 0\n";
    write_file("al_item1.dat", file);
    write_file("al_item2.dat", "");
    start();
    // All seven records fit on the first page, so each one's chips can be read without scrolling.
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(cases[i].written);
        EXPECT_EQ(item[i].ban, cases[i].ban);
        EXPECT_EQ(chip(15, 2 * i + 1), cases[i].drawn);
        EXPECT_EQ(item[i].tban, 200) << "a second chip above 99 is kept too";
        EXPECT_EQ(chip(30, 2 * i + 1), 200);
    }
}

TEST_F(ItemEditor, AKindOutsideTheTableShowsItsNumber) {
    start();
    item[0].syu = 20;
    item[1].syu = -1;
    item[2].syu = 1;
    // The kinds were changed behind the editor's back; a key that does nothing else still redraws
    // the rows from the table.
    itemtab::pass('x');
    EXPECT_EQ(cells(50, 2, 5), "   20");
    EXPECT_EQ(cells(50, 4, 5), "   -1");
    EXPECT_EQ(cells(50, 6, 5), " 　鎧");
}

TEST_F(ItemEditor, QSortsTheFirstHundredByPriceAndShowsItFromTheNextKey) {
    for (int i = 0; i < 200; ++i) {
        // 37 shares no factor with 100, so the first hundred prices are a shuffle of -20 to 79
        // without a repeat. The other hundred fall from 400 to 301, so a sort that reached them
        // would visibly turn them round.
        item[i].nedan = static_cast<int16_t>(i < 100 ? (i * 37) % 100 - 20 : 500 - i);
        std::snprintf(item[i].name, sizeof item[i].name, "品%d", i);
    }
    ASSERT_TRUE(itemtab::write_items());
    const std::string second = read_file("al_item2.dat");
    start();
    std::vector<std::pair<std::string, int>> before;
    for (int i = 0; i < 100; ++i) before.emplace_back(item[i].name, item[i].nedan);

    itemtab::pass('q');
    // The sort leaves the list on the screen alone: item 1 was priced 37 - 20 = 17, and after
    // sorting that place holds -19.
    EXPECT_EQ(cells(44, 4, 5), "   17") << "item 1's old price still shows";
    EXPECT_TRUE(std::is_sorted(item, item + 100, [](const auto& a, const auto& b) { return a.nedan < b.nedan; }));
    std::vector<std::pair<std::string, int>> after;
    for (int i = 0; i < 100; ++i) after.emplace_back(item[i].name, item[i].nedan);
    // Sorting both copies by name and price makes the comparison blind to order. The names are all
    // different, so a lost, doubled or mixed-up record would show.
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before) << "the same records, only moved";
    for (int i = 100; i < 200; ++i) ASSERT_EQ(item[i].nedan, 500 - i) << "item " << i;

    itemtab::pass('x');
    EXPECT_EQ(cells(44, 2, 5), "  -20");
    EXPECT_EQ(cells(44, 4, 5), "  -19");
    itemtab::pass('s');
    // Saving after the sort must write the second file back byte for byte, as its items were not
    // moved.
    EXPECT_EQ(read_file("al_item2.dat"), second);
}

TEST_F(ItemEditor, LOnAMissingFileBeepsAndKeepsTheTable) {
    start();
    screen.type("unsaved{Enter}");
    itemtab::pass(' ');
    // Just the second file is missing. Item 0 comes from the first, which is still readable, so
    // keeping its typed name shows that a load changes nothing unless both files can be read.
    std::filesystem::remove("al_item2.dat");
    // Reading the trace here discards what came earlier, so the count below covers the load alone.
    screen.trace();
    itemtab::pass('l');
    EXPECT_EQ(beeps(screen.trace()), 1);
    EXPECT_STREQ(item[0].name, "unsaved");
    EXPECT_EQ(cells(9, 2, 7), "unsaved");
    EXPECT_EQ(cells(2, 22, 20), "dore 0  ban 0  sol 0") << "the pass goes on";
    run("2");  // and so does the editor
    EXPECT_EQ(itemtab::sol, 1);
}

// A name read from a file keeps no control byte, so none can act on the
// screen at each redraw: an escape that would clear it, a backspace that
// would move the cursor, a bell.
TEST_F(ItemEditor, ControlBytesOfANameInTheFileAreDropped) {
    default_files();
    std::string one = read_file("al_item1.dat");
    // The replaced bytes are item 0's name, the first thing in the file. ESC, backspace and bell
    // must go, while the printable "[2J" of the escape stays as ordinary text.
    one.replace(0, std::string("お金").size(), "\x1b[2J剣\b\a");
    write_file("al_item1.dat", one);
    start();
    screen.trace();
    run("2");
    EXPECT_STREQ(item[0].name, "[2J剣");
    EXPECT_EQ(cells(3, 1, 4), "番号") << "the column titles stay";
    EXPECT_EQ(cells(3, 2, 11), "[  0] [2J剣");
    EXPECT_EQ(beeps(screen.trace()), 0);
}

// The window holds a close while the table has edits the files lack: an
// edit or the sort says so, a save or load that succeeded takes it back.
TEST_F(ItemEditor, EditsCountAsUnsavedUntilBothFilesAreSavedOrLoaded) {
    start();
    // The window's mark holds the process id of the program with unsaved edits, so it is compared
    // with this process's own.
    auto unsaved = [&] { return screen.device().unsaved_pid.load() == getpid(); };
    EXPECT_FALSE(unsaved()) << "at start";
    // clang-format off: a line a step
    const std::pair<const char*, bool> steps[] = {
        {"2{Down}", false},                // the cursor and the list move
        {"66{Space}", true},               // the range steps
        {"s", false},        {"q", true},  // sorted by price
        {"l", false},
    };
    // clang-format on
    for (const auto& [keys, want] : steps) {
        // The steps build on each other: the cursor stays on the range column after the second
        // one, and each save, sort or load starts from the state the last step left.
        run(keys);
        EXPECT_EQ(unsaved(), want) << "after " << keys;
    }
    // The cursor is still on the range column, so Space makes a new edit without opening a prompt.
    run("{Space}");
    std::filesystem::remove("al_item2.dat");
    // A directory in the file's place makes opening it for writing fail whatever the user's
    // permissions.
    std::filesystem::create_directory("al_item2.dat");
    run("s");
    EXPECT_TRUE(unsaved()) << "after a failed save";
}

}  // namespace
