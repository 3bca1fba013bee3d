// The deal, the piece sets, the drawing of the board, and the loading of
// the palette and the chip bank.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <array>

#include <unistd.h>

#include <set>

#include "tests/support/chips.h"
#include "tests/vesk/test_chips.h"
#include "vesk/vesk.h"

namespace {

using vesk_test::chip_at;
using vesk_test::GameScreen;
using vesk_test::text_row;
using vk_test::Picture;

// The exact values matter, because the deal turns them into pieces and another generator would
// change every seeded board. From seed 1 the state becomes 1 * 1103515245 + 12345 = 1103527590,
// and dividing by 65536 gives the first value, 16838.
TEST(VeskRandom, IsTheIsoCSampleGenerator) {
    vesk::srand(1);
    const int expected[] = {16838, 5758, 10113, 17515, 31051};
    for (int v : expected) EXPECT_EQ(vesk::rand(), v);
}

TEST(VeskDeal, FillsRowsOneToNineteenOfTwentyColumnsAndWritesTheSideTexts) {
    GameScreen g;
    vesk::tokuten = 1234;
    vesk::srand(99);
    vesk::vesk_haiti(0);
    int pieces = 0;
    std::set<int> kinds;
    // Goes over the whole 21 by 21 array. Column 20 and rows 0 and 20 must stay empty, which
    // leaves 20 columns of 19 rows, the 380 pieces counted below.
    for (int x = 0; x <= 20; ++x)
        for (int y = 0; y <= 20; ++y) {
            const int v = vesk::vesk[x][y];
            if (x == 20 || y == 0 || y == 20) {
                EXPECT_EQ(v, 0) << "border cell " << x << "," << y;
                continue;
            }
            EXPECT_GE(v, 20) << x << "," << y;
            EXPECT_LE(v, 24) << x << "," << y;
            kinds.insert(v);
            ++pieces;
        }
    EXPECT_EQ(pieces, 380);
    // That all five kinds turn up depends on the draw, so the seed is fixed above.
    EXPECT_EQ(kinds.size(), 5u);
    EXPECT_EQ(text_row(g.screen.device(), 4), " 残りの駒 =380");
    EXPECT_EQ(text_row(g.screen.device(), 5), " 5 or Space = 駒消し");
    EXPECT_EQ(text_row(g.screen.device(), 6), " 7 or 9     = 駒変え");
    // The score is padded to five places, so a number of four digits has one space before it.
    EXPECT_EQ(text_row(g.screen.device(), 8), " 得点 = 1234");
    EXPECT_EQ(text_row(g.screen.device(), 14), "   C  = 違う面");
    EXPECT_EQ(text_row(g.screen.device(), 15), "   E  = 終了する");
}

TEST(VeskDeal, DrawsOneNumberPerCellBorderIncludedSoASeedFixesTheBoard) {
    GameScreen g;
    vesk::srand(7);
    vesk::vesk_haiti(0);
    const auto first = vesk_test::board_rows();
    const int after = vesk::rand();

    vesk::srand(7);
    // 441 is 21 * 21, one draw for each cell of the array. If the deal skipped the border cells or
    // drew twice for one, the next number would differ from `after`.
    for (int i = 0; i < 441; ++i) vesk::rand();
    EXPECT_EQ(vesk::rand(), after);

    // Column by column, row by row: draw 1 is cell (0, 1), draw 22 is cell (1, 1).
    vesk::srand(7);
    // Cell (x, y) takes draw x * 21 + y, so 23 draws are just enough to reach index 22, cell (1,
    // 1).
    int draws[23];
    for (int& r : draws) r = vesk::rand();
    // The product scales a draw of 0 to 32767 down to 0 to 4. A draw of 16838 gives 84190 / 32768
    // = 2, so piece 22.
    EXPECT_EQ(vesk::vesk[0][1], 20 + draws[1] * 5 / 32768);
    EXPECT_EQ(vesk::vesk[1][1], 20 + draws[22] * 5 / 32768);
    vesk::srand(7);
    vesk::vesk_haiti(0);
    EXPECT_EQ(vesk_test::board_rows(), first);
}

TEST(VeskPieceSets, ChangingTheSetAndBackKeepsEveryValueAndEveryHole) {
    GameScreen g;
    vesk::vesk_haiti(0);
    // Two holes, one inside the board and one in its last corner. A re-mapping that added the base
    // to empty cells would fill them.
    vesk::vesk[3][5] = 0;
    vesk::vesk[19][19] = 0;
    int16_t before[21][21];
    std::copy(&vesk::vesk[0][0], &vesk::vesk[0][0] + 21 * 21, &before[0][0]);
    const auto rows = vesk_test::board_rows();

    vesk::clrscr();  // a re-mapping writes no text
    // The sets follow one another without a return to 20, so each step has to re-map from the set
    // before it, not from the first one.
    for (int base : {35, 50, 65, 80}) {
        vesk::c_vesk = static_cast<int16_t>(base);
        vesk::vesk_haiti(base);
        EXPECT_EQ(vesk_test::board_rows(), rows) << "kinds at base " << base;
        for (int x = 0; x < 20; ++x)
            for (int y = 0; y < 20; ++y) {
                // A hole has no kind to move: the sum below would ask for 15 at base 35. That
                // holes stay empty is seen in the rows compared above.
                if (before[x][y] == 0) continue;
                // The kind within the set is kept: a 23 becomes 23 - 20 + 35 = 38 at base 35.
                ASSERT_EQ(vesk::vesk[x][y], before[x][y] - 20 + base) << x << "," << y;
            }
    }
    vesk::c_vesk = 20;
    vesk::vesk_haiti(20);
    // Back at base 20 the whole array is compared, border and holes included.
    EXPECT_TRUE(std::equal(&vesk::vesk[0][0], &vesk::vesk[0][0] + 21 * 21, &before[0][0]));
    EXPECT_EQ(g.screen.text().find_first_not_of('\n'), std::string::npos);
}

TEST(VeskPut, DrawsAllFourHundredCellsOneGridCellRightOfTenAndOneDown) {
    GameScreen g;
    vesk::vesk_haiti(0);
    // The deal leaves row 0 empty, so without a piece there a drawing that skipped the row would
    // pass unnoticed.
    vesk::vesk[4][0] = 22;  // row 0 is drawn too
    vesk::vesk_put();
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < 20; ++y)
            ASSERT_EQ(chip_at(g.screen.device(), x + 10, y + 1), vesk::vesk[x][y]) << x << "," << y;
    // Dot (8, 8) is the middle of grid cell (0, 0), outside the board, whose first cell lies at
    // grid cell (10, 1).
    EXPECT_EQ(g.screen.device().page[0][8][8], 0) << "nothing left of or above the board";
}

struct PaletteCase {
    const char* name;
    const char* file;  // nullptr: no palett.plt
    int bak;
    int colours_set;  // colours bak .. bak + colours_set - 1 take triples from the file
};

void PrintTo(const PaletteCase& c, std::ostream* os) { *os << c.name; }

class VeskPalette : public testing::TestWithParam<PaletteCase> {};

TEST_P(VeskPalette, SetsTheColoursTheFileGivesAndLeavesTheRest) {
    const PaletteCase& c = GetParam();
    GameScreen g;
    // A start colour that equals none of the file's triples, so a colour left alone can be told
    // from one that was set.
    for (int i = 0; i < 16; ++i) vk::setrgbpalette(i, 1, 2, 3);
    if (c.file) g.dir.write("palett.plt", c.file);
    vesk::p_load(c.bak);
    const auto& pal = g.screen.device().palette;
    for (int i = 0; i < 16; ++i) {
        // The file's triple number t holds t, t % 16, 15 - t.
        const bool set = i >= c.bak && i < c.bak + c.colours_set;
        // The triple's number is the colour's number even when bak is 1: triple 0 is then passed
        // over, not given to colour 1, which gets 1, 1, 14.
        const int t = i;
        const int want[3] = {set ? t : 1, set ? t % 16 : 2, set ? 15 - t : 3};
        EXPECT_EQ(pal[i][0], want[0]) << c.name << " colour " << i;
        EXPECT_EQ(pal[i][1], want[1]) << c.name << " colour " << i;
        EXPECT_EQ(pal[i][2], want[2]) << c.name << " colour " << i;
    }
}

// The separators are mixed on purpose for the reader: a space or a line feed after the first
// number, two spaces after the second, CR LF at the end. Triple 1 is "1", a line feed, then "1
// 14".
std::string triples(int n) {
    std::string s;
    for (int t = 0; t < n; ++t)
        s += std::to_string(t) + (t % 3 ? "\n" : " ") + std::to_string(t % 16) + "  " + std::to_string(15 - t) + "\r\n";
    return s;
}
// The cases below keep bare pointers into these strings, so they must live as long as the tests
// and must not be changed.
const std::string full = triples(16), short_file = triples(9);

// The tests are named by index because the case names hold spaces, which GoogleTest does not allow
// in a test name.
INSTANTIATE_TEST_SUITE_P(Files, VeskPalette,
                         testing::Values(PaletteCase{"sixteen triples", full.c_str(), 0, 16},
                                         PaletteCase{"first triple skipped", full.c_str(), 1, 15},
                                         PaletteCase{"nine triples", short_file.c_str(), 0, 9},
                                         PaletteCase{"no file", nullptr, 0, 0}),
                         [](const auto& case_info) { return std::to_string(case_info.index); });

TEST(VeskPalette, TheGoldenPaletteSetsAllSixteenColours) {
    GameScreen g;
    g.dir.write("palett.plt", vk_test::fixture("palett.plt"));
    vesk::p_load(0);
    const auto& pal = g.screen.device().palette;
    // Colour 0 is checked by itself, since it does not follow the rule of the others, which would
    // give 0, 15, 0. Colour 7, for one, is 7, 8, 35 % 16 = 3.
    EXPECT_EQ((std::array<int, 3>{pal[0][0], pal[0][1], pal[0][2]}), (std::array<int, 3>{2, 1, 0}));
    for (int i = 1; i < 16; ++i)
        EXPECT_EQ((std::array<int, 3>{pal[i][0], pal[i][1], pal[i][2]}), (std::array<int, 3>{i, 15 - i, i * 5 % 16}))
            << "colour " << i;
}

// The game's bank is the chip editor's format: the golden bank's records
// come in byte for byte and draw as their pictures.
TEST(VeskChipLoad, TheGoldenBankLoadsEveryRecordByteForByte) {
    GameScreen g;
    const std::string bank = vk_test::fixture("veskchip.dat");
    g.dir.write("veskchip.c16", bank);
    vesk::c_load();
    for (int n = 0; n < vesk::chip_count; ++n)
        ASSERT_EQ(std::string(reinterpret_cast<const char*>(vesk::image[n].get()), vk_test::record_size),
                  bank.substr(static_cast<std::size_t>(n) * vk_test::record_size, vk_test::record_size))
            << "chip " << n;
    // Grid cell (3, 2) begins at dot (48, 32). The page is indexed row first, while the picture
    // takes the column first.
    vesk::cput(3, 2, vesk::image[42].get());
    const Picture want = vk_test::golden_chip(42);
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c)
            ASSERT_EQ(g.screen.device().page[0][32 + r][48 + c], want(c, r)) << "chip 42, dot " << c << "," << r;
}

TEST(VeskChipLoad, AShortFileLeavesTheChipsItDoesNotHoldBlank) {
    GameScreen g;
    // 30 whole records and half of the next.
    g.dir.write("veskchip.c16", vesk_test::chip_bank(30) + vesk_test::chip_bank(1).substr(0, 60));
    // The chips are allocated anew, so that nothing from an earlier load can stand in those the
    // short file does not reach.
    vesk::image_free();
    vesk::image_alloc();
    vesk::c_load();
    // Chip 29 is the last whole record, chip 30 has only 60 of its 134 bytes, and chip 99 lies far
    // past the end of the file.
    vesk::cput(0, 0, vesk::image[29].get());
    vesk::cput(1, 0, vesk::image[30].get());
    vesk::cput(2, 0, vesk::image[99].get());
    EXPECT_EQ(chip_at(g.screen.device(), 0, 0), 29);
    for (int gx : {1, 2})
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                ASSERT_EQ(g.screen.device().page[0][y][16 * gx + x], 0) << "blank chip at " << gx;
}

TEST(VeskChipLoad, ADamagedRecordIsLeftBlankAndTheOthersLoad) {
    GameScreen g;
    std::string bank = vesk_test::chip_bank();
    // Records are 134 bytes long, so chip 7 starts at byte 938. Its first two bytes hold the width
    // less one, hence 65536 from 0xffff.
    bank[134 * 7] = bank[134 * 7 + 1] = '\xff';  // chip 7 claims to be 65536 dots wide
    g.dir.write("veskchip.c16", bank);
    vesk::image_free();
    vesk::image_alloc();
    vesk::c_load();
    vesk::cput(0, 0, vesk::image[7].get());
    vesk::cput(1, 0, vesk::image[8].get());
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_EQ(g.screen.device().page[0][y][x], 0) << "blank chip";
    // Chip 8 comes in whole only if the loader steps on by the fixed record length, not by the
    // size chip 7 claims.
    EXPECT_EQ(chip_at(g.screen.device(), 1, 0), 8);
}

// A folder opens as a file but reads nothing: it counts as missing, and so
// does a file the game may not read (only root reads one anyway).
TEST(VeskChipLoad, AMissingFolderOrUnreadableBankRingsTwiceAndTheScreenSaysWhyBeforeTheEnd) {
    for (const char* how : {"missing", "folder", "fifo", "unreadable"}) {
        GameScreen g;
        const auto bank = g.dir.path() / "veskchip.c16";
        // Each case starts without a bank and then puts its own kind of file in the place;
        // "missing" leaves it so.
        std::filesystem::remove(bank);
        if (how == std::string("folder")) std::filesystem::create_directory(bank);
        if (how == std::string("fifo")) {
            // A plain open for reading would block here until a writer came, and none does, so a
            // loader that waited would hang the test.
            ASSERT_EQ(mkfifo(bank.c_str(), 0600), 0);  // never waited on
        }
        if (how == std::string("unreadable")) {
            if (geteuid() == 0) continue;
            g.dir.write("veskchip.c16", vesk_test::chip_bank());
            std::filesystem::permissions(bank, std::filesystem::perms::none);
        }
        // Reading the trace also empties it, so the comparison below sees only what the load adds.
        g.screen.trace();
        // Its screen says why, and it waits for a key: here the test's
        // screen has none to give.
        EXPECT_EXIT(
            {
                try {
                    // This runs in the death test's child process. Running out of keys becomes
                    // status 3, which tells waiting for a key apart from returning, status 0.
                    vesk::c_load();
                } catch (const vk::OutOfKeys&) {
                    std::fprintf(stderr, "waits for a key");
                    std::exit(3);
                }
                std::fprintf(stderr, "went on");
                std::exit(0);
            },
            testing::ExitedWithCode(3), "veskchip.c16")
            << how;
        EXPECT_EQ(g.screen.trace(), "beep\nbeep\n") << how << ": the child rang on the shared screen";
        // The child's text can be read here after its end because the screen is shared between the
        // two processes.
        EXPECT_TRUE(g.screen.row(3).starts_with("  veskchip.c16 ")) << how << ": " << g.screen.row(3);
    }
}

}  // namespace
