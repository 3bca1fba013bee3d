// The bank, its file, the screen and the key loop's own commands.
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/save_faults.h"
#include "tests/vk_chp/vk_chp_test.h"

namespace {

using namespace vk_chp_test;
using ChipBank = Editor;

TEST_F(ChipBank, StartDrawsTheWholeScreen) {
    start();
    EXPECT_TRUE(shows(sample(0)));
    for (int n = 0; n < 100; ++n) {
        EXPECT_TRUE(overview(n, sample(n)));
        char label[8];
        std::snprintf(label, sizeof label, "%2d= ", n);
        EXPECT_EQ(cells(50 + 6 * (n / 20), 2 + n % 20, 4), label) << "label of chip " << n;
    }
    EXPECT_EQ(cells(49, 2, 1), "ﾛ");
    const char* hints[] = {"a=終了",  "s=save",    "l=load",    "/=塗潰し",  "*=ﾁｪｯｶ",
                           "-=ﾍﾟｲﾝﾄ", "7or9=色変", "0or5=色消", "p=ﾊﾟﾚｯﾄ変", "h=ﾊﾟﾀｰﾝ変",
                           "b=c_box", "c=copy",    "r=色入替",  "n=白抜き",  "ｶｰｿﾙ=上下左右"};
    for (int i = 0; i < 15; ++i) EXPECT_EQ(cells(37, 4 + i, static_cast<int>(strlen(hints[i]))), hints[i]);
    EXPECT_EQ(cells(2, 22, 6), "red  :");
    EXPECT_EQ(cells(2, 23, 6), "green:");
    EXPECT_EQ(cells(2, 24, 6), "blue :");
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(px(16 * i + 16, 290), i);
        EXPECT_EQ(px(16 * i + 30, 304), i);
    }
    for (auto [fx, fy] : {std::pair{15, 15}, {273, 273}, {299, 19}, {318, 38}, {14, 286}, {273, 319}})
        EXPECT_EQ(px(fx, fy), 15) << "frame corner " << fx << "," << fy;
    EXPECT_EQ(beeps(), 0);
}

TEST_F(ChipBank, KeyLoopPrintsMarksAndEndsOnlyOnLowerCaseA) {
    start();
    run("62");
    EXPECT_EQ(cells(5, 3, 2), "□");
    EXPECT_EQ(cells(3, 2, 2), "  ");
    EXPECT_EQ(cells(17, 20, 2), "▲");
    screen.type("A");
    EXPECT_THROW(vk_chp::key_loop(), vk::OutOfKeys) << "A ended the loop";
}

TEST_F(ChipBank, CursorStopsAtTheGridEdges) {
    struct Case {
        const char* keys;
        int x, y;
    } cases[] = {
        {"4", 1, 1}, {"8", 1, 1}, {"6666666666666666666", 16, 1}, {"2222222222222222222", 1, 16}, {"66622224", 3, 5}};
    start();
    for (const Case& k : cases) {
        vk_chp::x = vk_chp::y = 1;
        run(k.keys);
        EXPECT_EQ(vk_chp::x, k.x) << k.keys;
        EXPECT_EQ(vk_chp::y, k.y) << k.keys;
    }
}

TEST_F(ChipBank, SavingStraightAfterStartWritesTheFileItRead) {
    start();
    run("s");
    EXPECT_TRUE(same_bytes(read_file("veskchip.dat"), sample_bank()));
}

// The golden bank's chip n, as its source draws it; each record ends in
// the two bytes n and 0xA5, which are no part of the picture.
Picture golden(int n) {
    return [n](int c, int r) { return (n * 7 + c + 3 * r + (c * r + n) % 5) % 16; };
}

TEST_F(ChipBank, TheGoldenBankLoadsAndSavesBackByteForByte) {
    const std::string bank = vk_test::fixture("veskchip.dat");
    write_file("veskchip.dat", bank);
    vk_chp::c_b = 42;
    start();
    EXPECT_TRUE(shows(golden(42)));
    for (int n : {0, 1, 41, 99}) EXPECT_TRUE(overview(n, golden(n)));
    std::filesystem::remove("veskchip.dat");
    run("s");
    EXPECT_TRUE(same_bytes(read_file("veskchip.dat"), bank));
}

TEST_F(ChipBank, SaveStoresTheWorkingCopyAndTheOverviewFollowsOnlyThen) {
    vk_chp::c_b = 3;
    start();
    run("5");
    const Picture edited = snapshot();
    EXPECT_EQ(edited(0, 0), 0);
    EXPECT_TRUE(overview(3, sample(3))) << "the overview showed an edit before s";
    run("s");
    EXPECT_TRUE(overview(3, edited));
    const std::string file = read_file("veskchip.dat");
    ASSERT_EQ(file.size(), 13400u);
    std::string want = sample_bank();
    want.replace(3 * record_size, record_size - 2, record(edited).substr(0, record_size - 2));
    EXPECT_TRUE(same_bytes(file, want));
}

TEST_F(ChipBank, ChoosingAChipShowsItAndLosesUnsavedEdits) {
    struct Case {
        int from;
        const char* typed;
        int chip;
    } cases[] = {{0, "5", 5},  {7, "99", 99}, {7, "7", 7},       {7, "100", 0},
                 {7, "-1", 0}, {7, "xyz", 7}, {7, "{Enter}5", 5}};
    start();
    for (const Case& k : cases) {
        run("h" + std::to_string(k.from) + "{Enter}");
        run(" /h" + std::string(k.typed) + "{Enter}");
        SCOPED_TRACE(std::string("typed ") + k.typed);
        EXPECT_EQ(vk_chp::c_b, k.chip);
        EXPECT_TRUE(shows(sample(k.chip)));
        EXPECT_EQ(cells(49 + 6 * (k.chip / 20), 2 + k.chip % 20, 1), "ﾛ");
        if (k.chip != k.from) {
            EXPECT_EQ(cells(49 + 6 * (k.from / 20), 2 + k.from % 20, 1), " ");
        }
        EXPECT_EQ(cells(2, 21, 15), std::string(15, ' '));
    }
    EXPECT_EQ(cells(2, 21, 10), std::string(10, ' '));
}

TEST_F(ChipBank, LoadDiscardsEditsAndRereadsTheFile) {
    vk_chp::c_b = 21;
    start();
    std::string bank = sample_bank();
    bank.replace(21 * record_size, record_size, record(sample(50)));
    bank.replace(0, record_size, record(sample(60)));
    write_file("veskchip.dat", bank);
    run("/l");
    EXPECT_EQ(vk_chp::c_b, 21);
    EXPECT_TRUE(shows(sample(50)));
    EXPECT_TRUE(overview(0, sample(60)));
    EXPECT_EQ(beeps(), 0);
}

TEST_F(ChipBank, MissingBankStartsBlankWithOneBeepAndSaveCreatesIt) {
    write_file("paleet.dat", sample_palette());
    vk_chp::start();
    EXPECT_EQ(beeps(), 1);
    const Picture blank = [](int, int) { return 0; };
    EXPECT_TRUE(shows(blank));
    EXPECT_TRUE(overview(99, blank));
    run("s");
    std::string want;
    for (int n = 0; n < 100; ++n) want += record(blank);
    EXPECT_TRUE(same_bytes(read_file("veskchip.dat"), want));
}

TEST_F(ChipBank, LoadWithoutAFileBeepsAndKeepsTheWork) {
    start();
    std::filesystem::remove("veskchip.dat");
    run("/l");
    EXPECT_EQ(beeps(), 1);
    EXPECT_TRUE(shows([](int, int) { return 7; }));
}

TEST_F(ChipBank, ShortFileChangesOnlyTheChipsItHolds) {
    write_file("veskchip.dat", sample_bank(40) + record(sample(80)).substr(0, 70));
    start();
    EXPECT_EQ(beeps(), 0);
    EXPECT_TRUE(overview(39, sample(39)));
    EXPECT_TRUE(overview(40, [](int, int) { return 0; }));
    run("s");
    EXPECT_EQ(read_file("veskchip.dat").size(), 13400u);
}

// Chips 0 and 41 claim 65536 rows: they show blank, and their records go
// back to the file as they came until the chip is edited.
TEST_F(ChipBank, ARecordThatCannotBeDrawnShowsBlankAndIsKeptByteForByteUntilEdited) {
    std::string bank = sample_bank(100);
    for (int n : {0, 41}) bank[134 * n + 2] = bank[134 * n + 3] = '\xff';
    write_file("veskchip.dat", bank);
    start();
    const Picture blank = [](int, int) { return 0; };
    EXPECT_TRUE(shows(blank));
    EXPECT_TRUE(overview(40, sample(40)));
    EXPECT_TRUE(overview(41, blank));
    EXPECT_TRUE(overview(42, sample(42)));
    run("s");
    EXPECT_TRUE(same_bytes(read_file("veskchip.dat"), bank)) << "the current chip, not edited";
    run("h41{Enter}s");
    EXPECT_TRUE(same_bytes(read_file("veskchip.dat"), bank)) << "chip 41 chosen, not edited";
    run("6 s");  // colour 7 painted at (2, 1)
    const Picture edited = [](int c, int r) { return c == 1 && r == 0 ? 7 : 0; };
    EXPECT_TRUE(shows(edited));
    EXPECT_TRUE(overview(41, edited));
    std::string want = bank;
    want.replace(41 * record_size, record_size - 2, record(edited).substr(0, record_size - 2));
    EXPECT_TRUE(same_bytes(read_file("veskchip.dat"), want));
}

// A folder in the file's place can be neither read nor replaced.
TEST_F(ChipBank, UnreadableFileBeepsAndAFailedSaveKeepsWhatWasThere) {
    std::filesystem::create_directory("veskchip.dat");
    start();
    EXPECT_EQ(beeps(), 1);
    run("s");
    EXPECT_EQ(beeps(), 1);
    EXPECT_TRUE(std::filesystem::is_directory("veskchip.dat"));
    // A FIFO is no bank either, and is never waited on.
    std::filesystem::remove("veskchip.dat");
    ASSERT_EQ(mkfifo("veskchip.dat", 0600), 0);
    run("l");
    EXPECT_EQ(beeps(), 1);
}

TEST_F(ChipBank, EndClearsTheGraphicsButNotTheText) {
    start();
    run("");
    vk_chp::finish();
    EXPECT_EQ(px(301, 21) + px(416, 16) + px(20, 295), 0);
    EXPECT_EQ(cells(37, 4, 6), "a=終了");
    EXPECT_TRUE(vk_chp::image[0].empty());
}

// Whatever step of a save fails or is killed, each file is the whole old
// one or the whole new one.
TEST_F(ChipBank, BothSavesHoldUnderEveryFault) {
    start();
    EXPECT_TRUE(vk_test::holds_under_faults({{"veskchip.dat", vk_test::fixture("veskchip.dat"), sample_bank()}},
                                            [] { vk_chp::c_save(); }, false, {"paleet.dat"}));
    std::string palette;
    for (int i = 0; i < 16; ++i) {
        char line[16];
        std::snprintf(line, sizeof line, "%2d %2d %2d\r\n", i, 15 - i, i / 2);
        palette += line;
    }
    EXPECT_TRUE(vk_test::holds_under_faults({{"paleet.dat", vk_test::fixture("paleet.dat"), palette}},
                                            [] { vk_chp::p_save(); }, false, {"veskchip.dat"}));
}

// The window holds a close while the editor holds unsaved edits: each kind
// of edit of the chips or the palette says so, and only a save or load of
// that file that succeeded says they are kept. Run in turn.
TEST_F(ChipBank, EditsCountAsUnsavedUntilTheirFileIsSavedOrLoaded) {
    start();
    auto unsaved = [&] { return screen.device().unsaved_pid.load() == getpid(); };
    EXPECT_FALSE(unsaved()) << "at start";
    struct Case {
        const char* keys;
        bool unsaved;
    };
    // clang-format off: a line a step
    const Case cases[] = {
        {"62", false},                                                           // the cursor moves
        {" ", true},                                                             // a pixel painted
        {"s", false},   {"-", true},                                             // filled
        {"l", false},                                                            // loaded again
        {"/", true},    {"s", false},   {"{Right}", true},                       // shifted
        {"s", false},   {"n", true},    {"s", false},      {"c7{Enter}", true},  // copied into the table
        {"s", false},   {"p6e", true},                                           // a colour changed
        {"s", true},                                                             // the chips saved, not the palette
        {"pse", false},                                                          // the palette saved
        {"p4e", true},  {"ple", false},                                          // the palette loaded again
    };
    // clang-format on
    for (const Case& c : cases) {
        run(c.keys);
        EXPECT_EQ(unsaved(), c.unsaved) << "after " << c.keys;
    }
    // A save or a load that fails keeps them unsaved.
    run(" ");
    std::filesystem::remove("veskchip.dat");
    std::filesystem::create_directory("veskchip.dat");
    run("s");
    EXPECT_TRUE(unsaved()) << "after a failed save";
    run("l");
    EXPECT_TRUE(unsaved()) << "after a failed load";
}

}  // namespace
