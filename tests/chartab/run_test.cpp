// The real program under the headless driver, and without any display.
#include <sys/wait.h>

#include <cstdlib>

#include "platform/files.h"
#include "platform/stderr_to.h"
#include "tests/chartab/chartab_test.h"
#include "tests/support/no_display.h"
#include "tests/support/save_faults.h"
#include "tests/support/wait.h"

namespace {

using namespace chartab_test;

// Colour 0 differs from the machine's black, so the loader that keeps it
// would show.
const std::string palette =
    "3 4 5\r\n1 2 7\r\n1 6 2\r\n2 9 9\r\n8 1 1\r\n8 3 10\r\n8 5 2\r\n11 11 11\r\n"
    "5 5 6\r\n4 7 15\r\n4 13 3\r\n6 13 15\r\n15 4 3\r\n15 11 8\r\n15 14 4\r\n15 15 15\r\n";

// The program runs as a process of its own, so the test sends keys, waits for it to settle, then
// looks at the screen, the cursor and the saved file. The steps build on each other: the name
// typed must turn up in the roster.
TEST(ChartabRun, EditSaveAndQuitWithTheCursorShownOnlyWhileTyping) {
    vk_test::WorkDir folder;
    write_file("c_chip.c16", numbered_bank());
    write_file("palett.plt", palette);
    vk::Harness h(VK_BIN_DIR "/chartab");
    h.wait();
    EXPECT_EQ(count(h.trace(), "beep"), 1) << "the missing roster";
    EXPECT_EQ(h.palette().substr(0, 6), "3 4 5\n") << "colour 0 takes the first triple";
    EXPECT_EQ(h.cursor().substr(h.cursor().size() - 7), "hidden\n");

    h.keys(" ");
    h.wait();
    EXPECT_EQ(h.cursor(), "9 2 shown\n") << "the name's prompt";
    h.keys(utf8(u8"勇者アレク{Enter}"));
    h.wait();
    EXPECT_EQ(h.cursor().substr(h.cursor().size() - 7), "hidden\n");
    // The cut counts UTF-8 bytes: 8 up to the name, then 3 for each of its five characters, 8 + 15
    // = 23.
    EXPECT_EQ(h.row(2).substr(0, 23), utf8(u8"--[  0] 勇者アレク"));
    h.keys("s");
    h.wait();
    std::string want = default_line("勇者アレク");
    for (int n = 1; n < 100; ++n) want += default_line();
    EXPECT_TRUE(vk_test::same_bytes(read_file("chrpara.dat"), want));

    h.keys("a");
    h.wait();
    EXPECT_EQ(h.status(), "exited 0");
    EXPECT_EQ(h.text(), std::string(25, '\n')) << "the text screen is cleared at the end";
    EXPECT_EQ(h.cursor(), "1 1 shown\n");
    EXPECT_EQ(h.device().graphics_on, 0u);
}

TEST(ChartabRun, KShowsTheChipSheetUntilAKeyThenTheScreenAsItWas) {
    vk_test::WorkDir folder;
    write_file("c_chip.c16", numbered_bank());
    vk::Harness h(VK_BIN_DIR "/chartab");
    // A key before the snapshot runs a whole pass, so the screen to be restored holds the cursor's
    // markers, which a bare start does not show.
    h.keys("2");
    h.wait();
    const std::string pixels = h.pixels(), text = h.text();
    h.keys("k");
    h.wait();
    EXPECT_EQ(h.device().visual_page, 1u);
    // Chip n stands in column n / 16 and row n % 16, so the sheet runs down before it runs right:
    // chip 100 is at column 6, row 4.
    for (int n : {0, 5, 39, 40, 100, 255})
        EXPECT_EQ(chip_at(h.device(), n / 16, n % 16, 1), n) << "chip " << n << " on the sheet";
    EXPECT_NE(h.pixels(), pixels);
    h.keys("x");
    h.wait();
    EXPECT_EQ(h.device().visual_page, 0u);
    EXPECT_EQ(h.pixels(), pixels);
    EXPECT_EQ(h.text(), text);
    EXPECT_EQ(h.status(), "waiting") << "the key that ended the view is not a command";
}

// The play folder's RPG data: the family's chips and colours and the cast.
TEST(ChartabRun, StartsOnTheDefaultDataSetAndSavesItUnchanged) {
    const std::string dir = VK_DATA_DIR "/rpg/";
    vk_test::WorkDir folder;
    for (const char* f : {"c_chip.c16", "palett.plt", "chrpara.dat"}) {
        ASSERT_TRUE(std::filesystem::exists(dir + f)) << f << " is part of the build";
        std::filesystem::copy_file(dir + f, f);
    }
    const std::string cast = read_file("chrpara.dat");
    vk::Harness h(VK_BIN_DIR "/chartab");
    h.keys("s");
    h.wait();
    // A missing roster and a failed save both beep, so one look after the save covers the load as
    // well.
    EXPECT_EQ(h.trace().find("beep"), std::string::npos);
    EXPECT_EQ(h.row(2).substr(0, 23), utf8(u8"--[  0] 勇者アレク"));
    // The hero's upper and lower chips, 100 and 101, as the sheet holds them.
    const auto& page = h.device().page;
    // Two blank pictures would compare equal, so at least one pixel must differ from colour 0.
    bool drawn = false;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 16; ++x) {
            // Page 0 has the first character's picture from cell 11, 1, which is pixel 176, 16;
            // page 1 has chip 100 at cell 6, 4, which is pixel 96, 64. Chip 101 lies one cell
            // below on both, so 32 lines cover the pair.
            EXPECT_EQ(page[0][16 + y][176 + x], page[1][64 + y][96 + x]) << "pixel " << x << ", " << y;
            drawn = drawn || page[0][16 + y][176 + x] != 0;
        }
    EXPECT_TRUE(drawn) << "the hero's picture is blank";
    EXPECT_TRUE(vk_test::same_bytes(read_file("chrpara.dat"), cast));
}

// Another program holds the folder's lock: the save waits, says so, and
// writes nothing until the lock is let go; then the roster is saved whole.
TEST(ChartabRun, ASaveWhileTheFolderIsLockedWaitsThenSavesTheRoster) {
    vk_test::WorkDir folder;
    write_file("c_chip.c16", numbered_bank());
    write_file("palett.plt", palette);
    {
        // The redirection comes before the harness, so that the program starts with its standard
        // error already going to the file.
        const vk::StderrTo told("told.txt");
        vk::Harness h(VK_BIN_DIR "/chartab");
        h.keys(" Held{Enter}");
        h.wait();
        {
            const vk::FolderLock lock("chrpara.dat");
            h.burst("s");
            // The message is awaited first: only then is the save known to have reached the lock,
            // and the two checks below mean something.
            EXPECT_TRUE(vk_test::eventually([] {
                return read_file("told.txt").find("chartab: chrpara.dat waits for another program") !=
                       std::string::npos;
            })) << read_file("told.txt");
            EXPECT_EQ(h.status(), "running");
            EXPECT_FALSE(std::filesystem::exists("chrpara.dat"));
        }
        // This wait stands outside the lock's block, since the save cannot finish while the test
        // still holds the lock.
        h.wait();
    }
    std::string want = default_line("Held");
    for (int n = 1; n < 100; ++n) want += default_line();
    EXPECT_TRUE(vk_test::same_bytes(read_file("chrpara.dat"), want));
}

TEST(ChartabRun, WithoutADisplayItEndsWithTheReasonAndAFailingStatus) {
    vk_test::WorkDir folder;
    std::string err;
    EXPECT_EQ(vk_test::run_without_display(VK_BIN_DIR "/chartab", err), 1);
    EXPECT_NE(err.find("DISPLAY"), std::string::npos) << err;
    EXPECT_FALSE(std::filesystem::exists("chrpara.dat"));
}

// The maker of the default cast stops the build at a bad list, naming the line.
TEST(ChartabCast, ABadListFailsWithItsLineAndWritesNothing) {
    struct Case {
        const char8_t* list;  // UTF-8, as the list is written
        const char* where;
    } cases[] = {
        {u8"line name chr hp\n0 A 1 2\n", nullptr},
        {u8"line name chr speed\n", "list.txt:1:"},
        {u8"# cast\nline name chr\n0 A 1 2\n", "list.txt:3:"},
        {u8"line name chr\n100 A 1\n", "list.txt:2:"},
        {u8"line name chr\n5 A 1\n5 B 2\n", "list.txt:3:"},
        {u8"line name chr\n5 あいうえおかきくけこ 1\n", "list.txt:2:"},
        {u8"line name chr\n5 A 40000\n", "list.txt:2:"},
        {u8"line name chr\n5 A 1x\n", "list.txt:2:"},
        {u8"# nothing\n", "list.txt:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(utf8(c.list));
        // A new folder for each case keeps the out.dat of the good list from being found by the
        // later checks that none exists.
        vk_test::WorkDir folder;
        write_file("list.txt", utf8(c.list));
        const int status = std::system(VK_BIN_DIR "/chrgen list.txt out.dat 2>err.txt");
        // The exit code can be read from the status only if the command ended by itself, not by a
        // signal.
        ASSERT_TRUE(WIFEXITED(status));
        if (c.where == nullptr) {
            EXPECT_EQ(WEXITSTATUS(status), 0) << read_file("err.txt");
            // The record starts with the name and then chr, its first number.
            EXPECT_EQ(read_file("out.dat").substr(0, 4), "A 1 ");
            continue;
        }
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_NE(read_file("err.txt").find(c.where), std::string::npos) << read_file("err.txt");
        EXPECT_FALSE(std::filesystem::exists("out.dat"));
    }
}

// The default cast's generator writes through the same safe replacement.
TEST(ChartabCast, TheGeneratorsSaveHoldsUnderEveryFault) {
    vk_test::WorkDir folder;
    const std::string cast = read_file(VK_DATA_DIR "/rpg/chrpara.dat");
    ASSERT_FALSE(cast.empty());
    // The expected new roster is the cast the build made from this same list, so the generator
    // must give the same bytes again.
    EXPECT_TRUE(vk_test::program_holds_under_faults({{"chrpara.dat", vk_test::fixture("chrpara.dat"), cast}}, VK_BIN_DIR
                                                    "/chrgen " VK_SOURCE_DIR "/data/rpg/chrpara.txt chrpara.dat"));
}

}  // namespace
