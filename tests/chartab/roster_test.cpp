// The roster file "chrpara.dat": the defaults' exact bytes, the round trip,
// the ignored check number, damaged, missing and unwritable files.
#include <sys/stat.h>

#include <array>

#include "rpgkit/roster.h"
#include "tests/chartab/chartab_test.h"
#include "tests/support/save_faults.h"

namespace {

using namespace chartab_test;
using chartab::ch;
using Roster = Editor;

// The expected text comes from the golden fixture and not from the saver, so a mistake in the
// saver's format or check number cannot hide in both sides.
std::string defaults_file() {
    std::string file;
    for (int i = 0; i < 100; ++i) file += default_line();
    return file;
}

// The two counts show that beeps() tells only what sounded since it was last asked: 1 for the
// start, then 0 for the save.
TEST_F(Roster, SaveStraightAfterAStartWithoutTheFileWritesTheDefaults) {
    start();
    EXPECT_EQ(beeps(), 1) << "a missing roster beeps once at start";
    press("s");
    EXPECT_TRUE(vk_test::same_bytes(read_file("chrpara.dat"), defaults_file()));
    EXPECT_EQ(beeps(), 0);
    EXPECT_EQ(row(24), "") << "the status text is blanked";
}

// Since the load ignores check numbers, a round trip through chr_load alone would not notice a
// wrong one. The saved file therefore goes through rpgkit::chr_read first, and only then back into
// the editor's table.
TEST_F(Roster, SaveThenLoadGivesBackEveryFieldButGet) {
    start();
    const char* names[] = {"A", "ABCDEFGHIJKLMNOPQRS", "勇者アレク", "ｽﾗｲﾑ", "あいうえおかきくけ"};
    for (int i = 0; i < 100; ++i) {
        std::strcpy(ch[i].name, names[i % 5]);
        int n = 0;
        // The values spread over the whole int16_t range, and the cast wraps what goes beyond it.
        // Record 0 starts at -32768; record 99 starts at 99 * 331 - 32768 = 1, and its 22nd field
        // is 1 + 21 * 2999 = 62980, which wraps to -2556.
        for (int16_t* f : rpgkit::fields(ch[i])) *f = static_cast<int16_t>(i * 331 + n++ * 2999 - 32768);
        ch[i].get[0] = static_cast<int16_t>(i);
    }
    ch[7].exp = 32767;
    chartab::chr_save();
    rpgkit::data saved[100];
    std::memcpy(saved, ch, sizeof saved);

    // The toolkit's roster loader, with the one check formula, takes every line.
    const std::string file = read_file("chrpara.dat");
    vk::ItemReader in(file);
    for (int i = 0; i < 100; ++i) {
        rpgkit::data d{};
        ASSERT_EQ(rpgkit::chr_read(in, d), rpgkit::Line::read) << "line " << i;
        EXPECT_STREQ(d.name, saved[i].name);
        // One comparison from chr on covers all the numbers, which holds only while they lie side
        // by side in the record, in order, with chr first.
        EXPECT_EQ(std::memcmp(&d.chr, &saved[i].chr, rpgkit::field_count * sizeof d.chr), 0) << "line " << i;
    }
    rpgkit::data after{};
    // The file must stop after its hundredth record, with nothing left that could be read as
    // another.
    EXPECT_EQ(rpgkit::chr_read(in, after), rpgkit::Line::end);
    for (int i = 0; i < 100; ++i) {
        // Each record gets a neighbour's contents, so the load has to put every one right. Record
        // 0 is already overwritten when the last step reads it, so record 99 receives the old
        // record 1, which is still not its own.
        ch[i] = ch[(i + 1) % 100];
        ch[i].get[0] = -5;
    }
    chartab::chr_load();
    for (int i = 0; i < 100; ++i) {
        SCOPED_TRACE("record " + std::to_string(i));
        EXPECT_STREQ(ch[i].name, saved[i].name);
        const auto got = rpgkit::fields(ch[i]);
        const auto want = rpgkit::fields(saved[i]);
        for (int f = 0; f < rpgkit::field_count; ++f) EXPECT_EQ(*got[f], *want[f]) << "field " << f;
        EXPECT_EQ(ch[i].get[0], -5) << "get is not in the file";
    }
    EXPECT_EQ(beeps(), 1) << "only the start's missing file";
}

TEST_F(Roster, TheGoldenRosterLoadsAndSavesBackByteForByte) {
    const std::string golden = vk_test::fixture("chrpara.dat");
    // The file must be there before start, which is what loads it.
    write_file("chrpara.dat", golden);
    start();
    EXPECT_EQ(beeps(), 0);
    EXPECT_STREQ(ch[0].name, "勇者アレク");
    EXPECT_EQ(ch[0].exp, 120);
    EXPECT_STREQ(ch[1].name, "ABCDEFGHIJKLMNOPQRS");
    EXPECT_EQ(ch[1].bougu, 7);
    EXPECT_STREQ(ch[2].name, "ｽﾗｲﾑ");
    EXPECT_EQ(ch[2].saiz, 1);
    EXPECT_EQ(ch[3].x, -5);
    EXPECT_EQ(ch[3].hmax, 32767);
    EXPECT_EQ(ch[3].mp, -32768);
    EXPECT_EQ(ch[3].kaiwa, 99);
    EXPECT_STREQ(ch[5].name, "名無し");
    EXPECT_STREQ(ch[99].name, "最後の者");
    EXPECT_EQ(ch[99].gl, 7);
    // With the loaded file gone, the bytes compared below can only come from the save.
    std::filesystem::remove("chrpara.dat");
    press("s");
    EXPECT_TRUE(vk_test::same_bytes(read_file("chrpara.dat"), golden));
}

// chr_pload would end the program on such a line, but the editor takes it. The number is worked
// out anew when saving, so 12345 goes back to 5016 and the file equals the golden one again.
TEST_F(Roster, AWrongCheckNumberIsLoadedSilentlyAndSavedRight) {
    const std::string golden = vk_test::fixture("chrpara.dat");
    std::string file = golden;
    file.replace(file.find(" 5016\n"), 6, " 12345\n");  // line 0's check number
    write_file("chrpara.dat", file);
    start();
    EXPECT_STREQ(ch[0].name, "勇者アレク");
    EXPECT_EQ(ch[0].gl, 100);
    EXPECT_EQ(beeps(), 0);
    EXPECT_EQ(row(25), "") << "no message";
    press("s");
    EXPECT_TRUE(vk_test::same_bytes(read_file("chrpara.dat"), golden));
}

// Reading is by items, so a record may run over a line end; a line with an
// item that cannot be read costs only its own record, which keeps what it
// held, and the records after it are read as if it were whole. The load
// beeps once and standard error tells the line and why.
TEST_F(Roster, ADamagedLineCostsOnlyItsOwnRecordAndIsTold) {
    const std::string good = " 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 0\n";
    struct Case {
        const char* what;
        std::string file;
        std::array<bool, 4> taken;
        const char* first_name;
        const char* told;  // on standard error, or nothing
    } cases[] = {
        {"three lines", "A" + good + "B" + good + "C" + good, {1, 1, 1, 0}, "A", nullptr},
        {"no line structure",
         "A 1 2 3 4 5 6 7 8 9 10 11\n12 13 14 15 16 17 18 19 20 21 22 0 B" + good,
         {1, 1, 0, 0},
         "A",
         nullptr},
        {"text in a number",
         "A" + good + "B 1 2 x" + good + "C" + good,
         {1, 0, 1, 0},
         "A",
         "chrpara.dat, line 2: \"x\" stands where a number belongs; its record keeps what it held\n"},
        {"a line cut short",
         "A" + good + "B 1 2 3\nC" + good + "D" + good,
         {1, 0, 1, 1},
         "A",
         "chrpara.dat, line 2: the line ends before its record does"},
        {"a number too many",
         "A" + good + "B 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 0 9\nC" + good,
         {1, 0, 1, 0},
         "A",
         "chrpara.dat, line 2: more items than one record"},
        {"a name of control bytes only",
         "A" + good + "\x1b\x01" + good + "C" + good,
         {1, 0, 1, 0},
         "A",
         "chrpara.dat, line 2: its name is empty once its control bytes are dropped"},
        {"a first line damaged", "A 1 x" + good + "B" + good, {0, 1, 0, 0}, "名無し", "chrpara.dat, line 1: "},
        {"last line without its check",
         "A" + good + "B 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22",
         {1, 0, 0, 0},
         "A",
         "chrpara.dat, line 2: the file ends inside a record"},
        {"a name led by a NUL byte",
         "A" + good + std::string("\0B", 2) + good + "C" + good,
         {1, 1, 1, 0},
         "A",
         nullptr},
        {"a name of 25 bytes", "ABCDEFGHIJKLMNOPQRSTUVWXY" + good, {1, 0, 0, 0}, "ABCDEFGHIJKLMNOPQRS", nullptr},
        {"a two-byte character across byte 19",
         "あいうえおかきくけこ" + good,
         {1, 0, 0, 0},
         "あいうえおかきくけ",
         nullptr},
        // Led by 0x9F, the last lead byte of the first range, and cut inside the second 檗.
        {"a name led by 檗, 檗 across byte 19",
         "檗あいうえおかきく檗" + good,
         {1, 0, 0, 0},
         "檗あいうえおかきく",
         nullptr},
        {"an empty file", "", {0, 0, 0, 0}, "名無し", nullptr},
    };
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        chartab::ch_default();
        write_file("chrpara.dat", c.file);
        screen.trace();
        testing::internal::CaptureStderr();
        press("l");
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_STREQ(ch[0].name, c.first_name);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(ch[i].kaiwa, c.taken[i] ? 22 : 0) << "record " << i;
            EXPECT_EQ(ch[i].hani, c.taken[i] ? 3 : 1) << "record " << i;
        }
        EXPECT_EQ(beeps(), c.told ? 1 : 0);
        if (c.told) EXPECT_NE(told.find(c.told), std::string::npos) << told;
        else EXPECT_EQ(told, "");
    }
    EXPECT_STREQ(ch[1].name, "名無し");
}

// The damage of a hand edit: a letter for a number in line 3 costs that
// character alone, and the next save writes every other line as it was.
TEST_F(Roster, TextInANumberOfTheGoldenRosterCostsOnlyThatCharacter) {
    std::string file = vk_test::fixture("chrpara.dat");
    // Only the chip number 20 is replaced. The name is part of the search text because " 20 "
    // alone could match in another line.
    file.replace(file.find("ｽﾗｲﾑ 20 "), std::strlen("ｽﾗｲﾑ 20 "), "ｽﾗｲﾑ x ");
    write_file("chrpara.dat", file);
    testing::internal::CaptureStderr();
    // The start does the first load, so it has to run inside the capture for its message to be
    // seen.
    start();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("chrpara.dat, line 3: "), std::string::npos);
    EXPECT_EQ(beeps(), 1);
    EXPECT_STREQ(ch[2].name, "名無し") << "the damaged record keeps its default";
    EXPECT_STREQ(ch[3].name, "魔王");
    EXPECT_STREQ(ch[99].name, "最後の者");
    press("s");
    std::string want = vk_test::fixture("chrpara.dat");
    const std::size_t line3 = want.find("ｽﾗｲﾑ");
    want.replace(line3, want.find('\n', line3) + 1 - line3, default_line());
    EXPECT_TRUE(vk_test::same_bytes(read_file("chrpara.dat"), want));
}

// No record follows the last line to find its extra items, yet they shift
// its numbers all the same: it is damaged like any other line.
TEST_F(Roster, TheLastLineWithMoreItemsThanItsRecordKeepsWhatItHeld) {
    const std::string golden = vk_test::fixture("chrpara.dat");
    std::string file = golden;
    const std::size_t line100 = file.find("最後の者 108 2 1 ");
    ASSERT_NE(line100, std::string::npos);
    file.insert(line100 + std::strlen("最後の者 108 2 1 "), "59 7 ");
    write_file("chrpara.dat", file);
    testing::internal::CaptureStderr();
    start();
    EXPECT_NE(testing::internal::GetCapturedStderr().find(
                  "chrpara.dat, line 100: more items than one record; its record keeps what it held\n"),
              std::string::npos);
    EXPECT_EQ(beeps(), 1);
    EXPECT_STREQ(ch[99].name, "名無し");
    EXPECT_EQ(ch[99].gl, 0);
    EXPECT_STREQ(ch[98].name, "名無し") << "the golden line 99";
    EXPECT_STREQ(ch[3].name, "魔王");
    press("s");
    std::string want = golden;
    want.replace(line100, want.size() - line100, default_line());
    EXPECT_TRUE(vk_test::same_bytes(read_file("chrpara.dat"), want));
}

TEST_F(Roster, AMissingOrUnreadableFileBeepsOnceAndKeepsTheTable) {
    start();
    EXPECT_EQ(beeps(), 1);
    // The value 77 differs from the default 1, so it would be lost if a failed load reset the
    // table or read anything into it.
    ch[3].exp = 77;
    press("l");
    EXPECT_EQ(beeps(), 1);
    EXPECT_EQ(ch[3].exp, 77);
    EXPECT_EQ(row(24), "") << "the status text is blanked";

    // A folder in the file's place can be neither read nor replaced.
    std::filesystem::create_directory("chrpara.dat");
    press("l");
    EXPECT_EQ(beeps(), 1);
    EXPECT_EQ(ch[3].exp, 77);
    press("s");
    EXPECT_EQ(beeps(), 1) << "a failed save beeps once";
    EXPECT_TRUE(std::filesystem::is_directory("chrpara.dat"));
    EXPECT_EQ(ch[3].exp, 77);
    EXPECT_EQ(row(24), "");

    // Nor is a FIFO, which is never waited on.
    std::filesystem::remove("chrpara.dat");
    // Opening a FIFO for reading normally blocks until a writer comes. A load that did so would
    // hang this test instead of failing it.
    ASSERT_EQ(mkfifo("chrpara.dat", 0600), 0);
    press("l");
    EXPECT_EQ(beeps(), 1);
    EXPECT_EQ(ch[3].exp, 77);
}

// The cast of the play folder, made at build time from data/rpg/chrpara.txt.
TEST_F(Roster, TheDefaultCastLoadsAndSavesBackToTheSameBytes) {
    const std::string cast = VK_DATA_DIR "/rpg/chrpara.dat";
    ASSERT_TRUE(std::filesystem::exists(cast)) << "the default cast is part of the build";
    const std::string bytes = read_file(cast);
    write_file("chrpara.dat", bytes);
    start();
    EXPECT_EQ(beeps(), 0);
    EXPECT_STREQ(ch[0].name, "勇者アレク");
    rpgkit::data loaded[100];
    std::memcpy(loaded, ch, sizeof loaded);
    int named = 0;
    for (int i = 0; i < 100; ++i) {
        SCOPED_TRACE("line " + std::to_string(i));
        // Unlisted lines are left out here and compared with the defaults at the end of the test.
        if (std::strcmp(ch[i].name, "名無し") == 0) continue;
        ++named;
        if (ch[i].saiz == 1) {
            EXPECT_LT(ch[i].chr, 100) << "a one-cell creature";
        } else {
            EXPECT_EQ(ch[i].saiz, 2);
            // A two-cell character uses chr and chr + 1, so an even start keeps the pairs from
            // overlapping, and 254 is the last one whose lower chip, 255, is still a number the
            // editor accepts.
            EXPECT_TRUE(ch[i].chr >= 100 && ch[i].chr <= 254 && ch[i].chr % 2 == 0) << "a two-cell character";
        }
        EXPECT_EQ(ch[i].hp, ch[i].hmax);
        EXPECT_EQ(ch[i].mp, ch[i].mmax);
        EXPECT_EQ(ch[i].buki, -1);
    }
    EXPECT_GE(named, 12);
    EXPECT_EQ(ch[20].chr, 2);
    EXPECT_EQ(ch[20].saiz, 1);
    press("s");
    EXPECT_TRUE(vk_test::same_bytes(read_file("chrpara.dat"), bytes)) << "the cast is the saver's own output";
    // This overwrites the table, which is why the cast was copied into loaded beforehand.
    chartab::ch_default();
    for (int i = 0; i < 100; ++i) {
        if (std::strcmp(loaded[i].name, "名無し") == 0) {
            // The whole record is compared, get included, so a line without a character must leave
            // exactly what ch_default gives.
            EXPECT_EQ(std::memcmp(&loaded[i], &ch[i], sizeof loaded[i]), 0) << "unlisted line " << i;
        }
    }
}

// Whatever step of the save fails or is killed, chrpara.dat is the whole
// old roster or the whole new one.
TEST_F(Roster, TheSaveHoldsUnderEveryFault) {
    // The folder has no roster at this point, so the table holds the defaults, and each save under
    // test writes the same hundred default lines. The golden roster serves as the old file because
    // its contents differ, which lets old and new be told apart.
    start();
    std::string roster;
    for (int i = 0; i < 100; ++i) roster += default_line();
    EXPECT_TRUE(vk_test::holds_under_faults({{"chrpara.dat", vk_test::fixture("chrpara.dat"), roster}},
                                            [] { chartab::chr_save(); }, false, {"c_chip.c16"}));
}

}  // namespace
