// The chip bank on the sheet and in its buffers, opaque and see-through
// drawing, and the two palette loaders.
#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <vector>

#include "tests/rpgkit/rpgkit_test.h"

namespace {

using namespace rpgkit_test;
using rpgkit::c_load;
using rpgkit::c_oki;
using rpgkit::c_put;
using rpgkit::cput;
using Chips = Kit;

// The drawing tests write a bank as c_chip.c16, let c_load fill the sheet on page 1 and the
// buffers, draw on page 0, and compare 16x16 cells of either page with pictures given as functions
// of column and row. Loading and drawing may switch the active page on the way, so the tests check
// that page 0 is active again. The palette tests work the same way with palett.plt and the
// device's palette. Screen and palette belong to one shared device, so each test paints or sets a
// known start before it checks what changed.
int sheet_left(int n) { return 16 * (n / 16); }
// Chips run down the sheet first, 16 to a column: chip 39 is in column 2, row 7, at pixel (32,
// 112).
int sheet_top(int n) { return 16 * (n % 16); }

TEST_F(Chips, LoadLaysAll256OnPage1AndDrawsLowChipsFromBuffersTheRestFromTheSheet) {
    write_file("c_chip.c16", sample_bank(256));
    c_load();
    EXPECT_EQ(screen.device().active_page, 0u);
    EXPECT_EQ(beeps(), 0);
    // ASSERT stops at the first wrong chip; a shifted bank would otherwise report nearly all 256.
    for (int n = 0; n < 256; ++n) ASSERT_TRUE(cell_is(1, sheet_left(n), sheet_top(n), sample(n))) << "chip " << n;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(rpgkit::image[39].get()), record_size),
              chip_record(sample(39)));

    // Paint over cells 39 and 40 of the sheet: 39 still draws from its
    // buffer, 40 is cut from the sheet as it is now.
    vk::setactivepage(1);
    vk::setcolor(3);
    for (int n : {39, 40})
        for (int r = 0; r < 16; ++r) vk::line(sheet_left(n), sheet_top(n) + r, sheet_left(n) + 15, sheet_top(n) + r);
    vk::setactivepage(0);
    // Positions are in cells, not pixels: (2, 3) is the cell whose corner is at (32, 48).
    c_oki(2, 3, 39);
    c_oki(4, 3, 40);
    EXPECT_EQ(screen.device().active_page, 0u);
    EXPECT_TRUE(cell_is(0, 32, 48, sample(39)));
    EXPECT_TRUE(cell_is(0, 64, 48, [](int, int) { return 3; }));
    c_oki(5, 3, 255);
    EXPECT_TRUE(cell_is(0, 80, 48, sample(255)));
    EXPECT_EQ(screen.device().active_page, 0u);
}

// A folder in the bank's place opens on Linux but cannot be read: it is as missing.
TEST_F(Chips, MissingOrUnreadableBankBeepsOnceAndEveryChipDrawsAsColour0) {
    // The top row of cells starts in colour 6, so a chip that is not drawn at all cannot pass for
    // a colour-0 cell.
    vk::setcolor(6);
    for (int y = 0; y < 16; ++y) vk::line(0, y, 639, y);
    c_load();
    EXPECT_EQ(beeps(), 1) << "missing";  // each count is of the beeps since the last
    std::filesystem::create_directory("c_chip.c16");
    c_load();
    EXPECT_EQ(beeps(), 1) << "a folder";
    std::filesystem::remove("c_chip.c16");
    // A plain open of a FIFO for reading blocks until a writer comes, and none does here, so a
    // loader that waited would hang the test.
    ASSERT_EQ(mkfifo("c_chip.c16", 0600), 0);
    c_load();
    EXPECT_EQ(beeps(), 1) << "a FIFO, never waited on";
    EXPECT_EQ(screen.device().active_page, 0u);
    for (int n : {0, 39, 40, 255}) {
        // 40 cells fit across 640 pixels, so the remainder keeps the column on the screen: chip
        // 255 goes to column 15.
        c_oki(static_cast<int16_t>(n % 40), 0, static_cast<int16_t>(n));
        EXPECT_TRUE(cell_is(0, 16 * (n % 40), 0, blank)) << "chip " << n;
    }
}

TEST_F(Chips, ShortOrDamagedBankTakesOnlyWhole16By16Records) {
    std::string bank = sample_bank(42);
    bank[3 * record_size] = 7;  // chip 3 claims to be 8 pixels wide
    bank[3 * record_size + 2] = 7;
    // The header holds width - 1 and height - 1 as two 16-bit numbers, low byte first. A 1 in byte
    // 3 turns the 15 into 15 + 256 = 271, hence 272 rows.
    bank[5 * record_size + 3] = 1;       // chip 5 claims 272 rows
    bank.resize(41 * record_size + 60);  // chip 41 cut in half
    write_file("c_chip.c16", bank);
    c_load();
    EXPECT_EQ(beeps(), 0);
    // Chips 2 and 4 beside the bad ones show that a refused record does not shift those after it.
    // Of 39 and 40, the first draws from a buffer and the second from the sheet; 42 lies wholly
    // past the end of the file.
    struct Case {
        int n;
        bool loaded;
    } cases[] = {{2, true}, {3, false}, {4, true}, {5, false}, {39, true}, {40, true}, {41, false}, {42, false}};
    for (const Case& k : cases) {
        const Picture want = k.loaded ? sample(k.n) : blank;
        EXPECT_TRUE(cell_is(1, sheet_left(k.n), sheet_top(k.n), want)) << "sheet, chip " << k.n;
        c_oki(0, 10, static_cast<int16_t>(k.n));
        EXPECT_TRUE(cell_is(0, 0, 160, want)) << "drawn, chip " << k.n;
    }
}

TEST_F(Chips, NumbersOffTheSheetDrawAPlainCellOpaqueAndNothingSeeThroughAsDoesABadRecord) {
    write_file("c_chip.c16", sample_bank(256));
    c_load();
    // The pattern varies along both axes, so a plain cell, a shifted copy and an untouched
    // background can be told apart.
    const Picture pattern = [](int c, int r) { return (c ^ r) % 16; };
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 640; ++x) vk::putpixel(x, y, pattern(x % 16, y % 16));
    // A copy of page 1, one byte per pixel, to show later that no odd number wrote to the sheet.
    const std::vector<uint8_t> sheet(&screen.device().page[1][0][0], &screen.device().page[1][0][0] + 640 * 400);
    int x = 0;
    // -1 and 256 lie just outside the valid 0 to 255; 32767 and -32768 are the limits of int16_t,
    // where careless arithmetic would overflow.
    for (int ban : {-1, -40, 256, 32767, -32768}) {
        c_oki(static_cast<int16_t>(x), 0, static_cast<int16_t>(ban));
        EXPECT_TRUE(cell_is(0, 16 * x, 0, blank)) << "c_oki " << ban;
        c_put(static_cast<int16_t>(x), 2, static_cast<int16_t>(ban));
        EXPECT_TRUE(cell_is(0, 16 * x, 32, pattern)) << "c_put " << ban;
        ++x;
    }
    EXPECT_EQ(screen.device().active_page, 0u);
    EXPECT_TRUE(std::equal(sheet.begin(), sheet.end(), &screen.device().page[1][0][0])) << "the sheet changed";

    // A record that does not describe a 16x16 cell would have putimage read
    // far past its 134 bytes: cput draws nothing.
    std::string big = chip_record(sample(1));
    // Both width bytes at 0x7F claim 0x7F7F + 1 = 32640 pixels, while the string still holds one
    // ordinary record.
    big[0] = big[1] = 0x7F;
    cput(0, 2, reinterpret_cast<const uint8_t*>(big.data()));
    EXPECT_TRUE(cell_is(0, 0, 32, pattern));
}

TEST_F(Chips, SeeThroughDrawingKeepsTheBackgroundOnlyUnderColour0) {
    // Colours with a single plane set catch a mask made from fewer planes.
    const Picture mixed = [](int c, int r) {
        static constexpr std::array<int, 6> colours = {0, 1, 2, 4, 8, 15};
        return colours[(c + 2 * r) % 6];
    };
    // Runs from 1 to 15 and never gives 0, so no background may show through.
    const Picture solid = [](int c, int r) { return 1 + (c + r) % 15; };
    // 5 is 0101 and 10 is 1010, so each plane is set in one and clear in the other; a plane
    // wrongly kept or wrongly cleared shows up on one of them.
    const Picture background = [](int c, int r) { return (c + r) % 2 ? 5 : 10; };
    struct Case {
        const char* what;
        Picture chip;
        Picture shown;
    } cases[] = {
        {"all colour 0", blank, background},
        {"no colour 0", solid, solid},
        {"mixed", mixed, [&](int c, int r) { return mixed(c, r) ? mixed(c, r) : background(c, r); }},
    };
    for (const Case& k : cases) {
        std::string bank = sample_bank(256);
        // The same picture goes into chip 39, which has a buffer, and into chip 200, which is cut
        // from the sheet. Replacing exactly record_size bytes leaves the other records in place.
        bank.replace(39 * record_size, record_size, chip_record(k.chip));
        bank.replace(200 * record_size, record_size, chip_record(k.chip));
        write_file("c_chip.c16", bank);
        c_load();
        // Four cells of background for three drawings: the fourth is there to catch drawing past
        // the right edge.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 64; ++x) vk::putpixel(x, y, background(x % 16, y));
        const std::string rec = chip_record(k.chip);
        cput(0, 0, reinterpret_cast<const uint8_t*>(rec.data()));
        c_put(1, 0, 39);
        c_put(2, 0, 200);
        // Way 0 is cput straight from a record, way 1 is c_put from a buffer, way 2 is c_put from
        // the sheet; all must look alike.
        for (int x = 0; x < 3; ++x) EXPECT_TRUE(cell_is(0, 16 * x, 0, k.shown)) << k.what << ", way " << x;
        EXPECT_TRUE(cell_is(0, 48, 0, background)) << k.what << ": drew past its cell";
        EXPECT_EQ(screen.device().active_page, 0u);
    }
}

// The palette: itemtab's loader keeps colour 0, chartab's sets it; colours
// a file does not hold keep what they had.
TEST_F(Chips, PaletteLoadersAndColour0) {
    std::array<std::array<int, 3>, 16> start;
    for (int i = 0; i < 16; ++i) {
        start[i] = {i, i, 15 - i};
        vk::setrgbpalette(i, i, i, 15 - i);
    }
    // The first component is i + 3 modulo 16, which never equals the start value i, so a colour
    // taken from the file always differs from one that was kept.
    auto triple = [](int i) { return std::array<int, 3>{(i + 3) % 16, 15 - i, (2 * i) % 16}; };
    // Tabs and spaces alternate and lines end in CR LF, so the loaders have to accept any of these
    // between numbers. `tail` adds an unfinished triple.
    auto file = [&](int triples, const std::string& tail) {
        std::string text;
        for (int i = 0; i < triples; ++i)
            text += std::to_string(triple(i)[0]) + (i % 2 ? "\t" : " ") + std::to_string(triple(i)[1]) + " " +
                    std::to_string(triple(i)[2]) + "\r\n";
        return text + tail;
    };
    struct Case {
        const char* what;
        void (*load)();
        std::string contents;  // empty: no file
        int first, end;        // the colours set from the file
    } cases[] = {
        {"keep 0, whole file", rpgkit::p_load_keep0, file(16, ""), 1, 16},
        {"with 0, whole file", rpgkit::p_load_with0, file(16, ""), 0, 16},
        {"keep 0, six triples and a stray pair", rpgkit::p_load_keep0, file(6, "7 7"), 1, 6},
        {"with 0, six triples and a stray pair", rpgkit::p_load_with0, file(6, "7 7"), 0, 6},
        {"keep 0, no file", rpgkit::p_load_keep0, "", 0, 0},
        {"with 0, no file", rpgkit::p_load_with0, "", 0, 0},
    };
    for (const Case& k : cases) {
        // Each case starts from the same palette and without the last case's file, or leftovers
        // could pass for loaded colours.
        for (int i = 0; i < 16; ++i) vk::setrgbpalette(i, start[i][0], start[i][1], start[i][2]);
        std::filesystem::remove("palett.plt");
        if (!k.contents.empty()) write_file("palett.plt", k.contents);
        k.load();
        for (int i = 0; i < 16; ++i) {
            const auto want = i >= k.first && i < k.end ? triple(i) : start[i];
            const uint8_t* got = screen.device().palette[i];
            EXPECT_EQ((std::array<int, 3>{got[0], got[1], got[2]}), want) << k.what << ", colour " << i;
        }
    }
}

TEST_F(Chips, TheGoldenPaletteThroughBothLoaders) {
    write_file("palett.plt", vk_test::fixture("palett.plt"));
    const auto colour = [&](int i) {
        const uint8_t* got = screen.device().palette[i];
        return std::array<int, 3>{got[0], got[1], got[2]};
    };
    // (9, 9, 9) differs from the file's own colour 0, (2, 1, 0), so keeping and loading give
    // different answers.
    vk::setrgbpalette(0, 9, 9, 9);
    rpgkit::p_load_keep0();
    EXPECT_EQ(colour(0), (std::array<int, 3>{9, 9, 9}));
    // Colour 4, for example, must be (4, 11, 4), since 4 * 5 is 20 and 20 % 16 is 4.
    for (int i = 1; i < 16; ++i) EXPECT_EQ(colour(i), (std::array<int, 3>{i, 15 - i, i * 5 % 16})) << "colour " << i;
    rpgkit::p_load_with0();
    EXPECT_EQ(colour(0), (std::array<int, 3>{2, 1, 0}));
}

}  // namespace
