// The two item files: their bytes, the check number, loading damaged and
// hand-edited files, and saves and loads that fail.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "platform/files.h"
#include "platform/stderr_to.h"
#include "tests/itemtab/itemtab_test.h"
#include "tests/support/save_faults.h"
#include "tests/support/wait.h"

namespace {

using namespace itemtab_test;

using ItemFiles = Screen;

// Records 0 to 99 go to the first file and 100 to 199 to the second, so record 150 is looked for
// at line index 50 of the second.
TEST_F(ItemFiles, SaveWritesEachHalfInItsOwnFileByteForByte) {
    set(1, "ABCDEFGHIJKLMNOP", 41, 3, -5, 1200, 15, 95);  // 16 bytes: one blank follows
    set(2, "剣", 256, 9, 32767, -32768, 0, 99);           // the check number wraps
    set(150, "火炎", 81, 4, 16, 200, 7, 92);
    itemtab::i_save();

    const std::string one = read_file("al_item1.dat"), two = read_file("al_item2.dat");
    const auto l1 = lines(one), l2 = lines(two);
    ASSERT_EQ(l1.size(), 100u);
    ASSERT_EQ(l2.size(), 100u);
    EXPECT_EQ(one.back(), '\n');
    EXPECT_EQ(one.find('\r'), std::string::npos);
    // A name is padded to 16 bytes and a blank follows; the two characters here take 4 bytes,
    // hence 12 blanks. Each number is padded to 5 characters, with a blank between numbers.
    const std::string money = "お金" + std::string(12, ' ') + " 60    1     0     1     0     90    606  ";
    EXPECT_EQ(l1[0], money);
    // The last column equals the six numbers weighted 1 to 6 and added: 41*1 + 3*2 - 5*3 + 1200*4
    // + 15*5 + 95*6 = 5477.
    EXPECT_EQ(l1[1], "ABCDEFGHIJKLMNOP 41    3     -5    1200  15    95    5477 ");
    // A six-character number such as -32768 overruns its padding and pushes what follows one
    // column to the right.
    EXPECT_EQ(l1[2], "剣" + std::string(14, ' ') + " 256   9     32767 -32768 0     99    -31903");
    EXPECT_EQ(l1[99], money);
    EXPECT_EQ(l2[50], "火炎" + std::string(12, ' ') + " 81    4     16    200   7     92    1524 ");
    EXPECT_EQ(l2[0], money);
    EXPECT_EQ(one.find("火炎"), std::string::npos);
    EXPECT_EQ(two.find("剣"), std::string::npos);
    EXPECT_EQ(cells(20, 24, 8), "        ") << "the status text is blanked after the save";
    EXPECT_EQ(beeps(screen.trace()), 0);
}

TEST_F(ItemFiles, TheGoldenFilesLoadAndSaveBackByteForByte) {
    const std::string one = vk_test::fixture("al_item1.dat"), two = vk_test::fixture("al_item2.dat");
    write_file("al_item1.dat", one);
    write_file("al_item2.dat", two);
    ASSERT_TRUE(itemtab::i_load());
    // An empty screen reads as 25 bare line feeds, one for each row, so a single name shown for a
    // misfit would break this comparison.
    EXPECT_EQ(screen.text(), std::string(25, '\n')) << "every check number fits";
    EXPECT_STREQ(item[0].name, "鉄の剣");
    EXPECT_EQ(item[0].nedan, 300);
    EXPECT_STREQ(item[1].name, "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(item[1].riki, -5);
    EXPECT_EQ(item[2].riki, 32767);
    EXPECT_EQ(item[2].nedan, -32768);
    EXPECT_STREQ(item[3].name, "あいうえおかきくけ");
    EXPECT_EQ(item[9].syu, 4);
    EXPECT_STREQ(item[50].name, "お金");
    EXPECT_EQ(item[50].tban, 90);
    EXPECT_STREQ(item[150].name, "火炎");
    EXPECT_EQ(item[150].ban, 81);
    EXPECT_STREQ(item[199].name, "瞬移");
    EXPECT_EQ(item[199].syu, 15);

    // With the loaded files gone, the bytes compared below can only come from the save.
    std::filesystem::remove("al_item1.dat");
    std::filesystem::remove("al_item2.dat");
    itemtab::i_save();
    EXPECT_TRUE(vk_test::same_bytes(read_file("al_item1.dat"), one));
    EXPECT_TRUE(vk_test::same_bytes(read_file("al_item2.dat"), two));
}

TEST_F(ItemFiles, AHandEditedLineShowsItsNameBehindTheStatusTextAndStays) {
    set(5, "鉄の剣", 41, 1, 12, 300, 0, 90);
    set(120, "火炎", 81, 4, 16, 200, 7, 92);
    ASSERT_TRUE(itemtab::write_items());
    std::string one = read_file("al_item1.dat");
    // Old and new text are both 5 bytes, so the columns stay put. The line keeps its check number
    // 1819, while a price of 30 would give 739.
    one.replace(one.find("300  "), 5, "30   ");  // the price changed, the check number not
    write_file("al_item1.dat", one);
    std::string two = read_file("al_item2.dat");
    two.replace(two.find("7     92"), 8, "20    92");  // a kind outside the table
    write_file("al_item2.dat", two);

    // The table still holds the values set above; resetting it makes sure that what is checked
    // next came from the files.
    itemtab::item_defaults();
    ASSERT_TRUE(itemtab::i_load());
    EXPECT_EQ(cells(20, 24, 24), std::string(9, ' ') + "鉄の剣  火炎" + std::string(3, ' '));
    EXPECT_EQ(item[5].nedan, 30) << "the record is taken although its check number does not fit";
    EXPECT_EQ(item[120].syu, 20);
    EXPECT_STREQ(item[120].name, "火炎");

    // Loaded as saved, nothing is shown.
    ASSERT_TRUE(itemtab::write_items());
    // The names shown by the load before must be off the screen, or the blank screen expected
    // below would prove nothing about this load.
    vk::clrscr();
    ASSERT_TRUE(itemtab::i_load());
    EXPECT_EQ(screen.text(), std::string(25, '\n'));
}

// Every line ends in check number 0 where its six ones add up to 21, so all 200 names ask to be
// shown. That is far more than the space from behind the status text to the end of row 25 can
// take.
TEST_F(ItemFiles, ManyDamagedLinesNeverScrollTheScreen) {
    std::string one;
    for (int n = 0; n < 100; ++n)  // 18-byte names of two-byte characters, or short ones
        one += std::string(n % 3 ? "あいうえおかきくけ" : "短") + " 1 1 1 1 1 1 0\n";
    write_file("al_item1.dat", one);
    write_file("al_item2.dat", one);
    // Text in row 1 and in the row just above the status line serves as a marker: a scroll by one
    // row would lose the first and move the second to row 22.
    vk::gotoxy(1, 1);
    vk::printf("top");
    vk::gotoxy(1, 23);
    vk::printf("row 23");

    ASSERT_TRUE(itemtab::i_load());
    EXPECT_EQ(screen.row(1), "top");
    EXPECT_EQ(screen.row(23), "row 23");
    for (int r = 2; r <= 22; ++r) EXPECT_EQ(screen.row(r), "") << "row " << r;
    EXPECT_EQ(cells(20, 24, 11), "         短") << "the names start just behind the status text";
    EXPECT_EQ(cells(80, 25, 1), " ") << "the last cell, which would scroll, stays free";
    EXPECT_NE(cells(1, 25, 80).find("あいう"), std::string::npos) << "names go on into row 25";
}

TEST_F(ItemFiles, NamesAreCutTo19BytesOnACharacterBoundaryAndADamagedLineCostsOnlyItsRecord) {
    std::string one =
        "あいうえおかきくけこさ 41 2 3 4 5 6 0\n"     // 22 bytes: cut to 18
        "ABCDEFGHIJKLMNOPQRSTUVWXY 42 2 3 4 5 6 0\n"  // 25 bytes: cut to 19
        "折れ 43 2 x 4 5 6 0\n"                       // breaks off
        "無事 44 1 1 1 1 1 64\n"
        "檗あいうえおかきく檗 45 1 1 1 1 1 0\n";  // led by 0x9F, cut inside the second 檗
    write_file("al_item1.dat", one);
    write_file("al_item2.dat", "");
    set(2, "前のまま", 60, 1, 0, 1, 0, 90);
    screen.trace();

    testing::internal::CaptureStderr();
    ASSERT_TRUE(itemtab::i_load());
    EXPECT_NE(testing::internal::GetCapturedStderr().find(
                  "al_item1.dat, line 3: \"x\" stands where a number belongs; its record keeps what it held\n"),
              std::string::npos);
    EXPECT_EQ(beeps(screen.trace()), 1);
    EXPECT_STREQ(item[0].name, "あいうえおかきくけ");
    EXPECT_EQ(item[0].ban, 41) << "the rest of a long word is no number";
    EXPECT_STREQ(item[1].name, "ABCDEFGHIJKLMNOPQRS");
    EXPECT_EQ(item[1].tban, 6);
    EXPECT_STREQ(item[2].name, "前のまま") << "a line that breaks off is not taken";
    EXPECT_EQ(item[2].ban, 60);
    EXPECT_STREQ(item[3].name, "無事") << "the line after it is";
    EXPECT_EQ(item[3].ban, 44);
    EXPECT_STREQ(item[4].name, "檗あいうえおかきく");
    EXPECT_EQ(cells(28, 24, 47), " あいうえおかきくけ  ABCDEFGHIJKLMNOPQRS  折れ ")
        << "the damaged line's name with those whose check number does not fit";
}

// The damage of a hand edit: a NUL before the name of line 10 is dropped
// with the name's other control bytes, and a letter for a number costs that
// item alone; the next save writes every other line as it was.
TEST_F(ItemFiles, AHandEditedGoldenFileLosesNothingButTheDamagedItem) {
    const std::string golden = vk_test::fixture("al_item1.dat"), two = vk_test::fixture("al_item2.dat");
    std::string one = golden;
    const std::size_t line10 = one.find("傷薬");
    one.insert(line10, 1, '\0');
    write_file("al_item1.dat", one);
    write_file("al_item2.dat", two);
    screen.trace();
    ASSERT_TRUE(itemtab::i_load());
    EXPECT_EQ(beeps(screen.trace()), 0);
    EXPECT_EQ(screen.text(), std::string(25, '\n'));
    itemtab::i_save();
    EXPECT_TRUE(vk_test::same_bytes(read_file("al_item1.dat"), golden));

    one = golden;
    one.replace(one.find(" 61 ", line10), 4, " 6l ");
    write_file("al_item1.dat", one);
    itemtab::item_defaults();
    testing::internal::CaptureStderr();
    ASSERT_TRUE(itemtab::i_load());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("al_item1.dat, line 10: \"l\" stands where"),
              std::string::npos);
    EXPECT_EQ(beeps(screen.trace()), 1);
    EXPECT_EQ(cells(28, 24, 6), " 傷薬 ");
    EXPECT_STREQ(item[9].name, "お金");
    EXPECT_STREQ(item[99].name, "鎧");
    itemtab::i_save();
    std::string want = golden;
    want.replace(want.find("傷薬"), want.find('\n', want.find("傷薬")) + 1 - want.find("傷薬"),
                 lines(golden)[10] + "\n");
    EXPECT_TRUE(vk_test::same_bytes(read_file("al_item1.dat"), want));
}

// No record follows the last line of a file to find its extra items, yet
// they shift its numbers all the same (the price of 900 would be lost): it
// is damaged like any other line.
TEST_F(ItemFiles, TheLastLineWithMoreItemsThanItsRecordKeepsWhatItHeld) {
    const std::string one = vk_test::fixture("al_item1.dat"), golden = vk_test::fixture("al_item2.dat");
    std::string two = golden;
    const std::string head = "瞬移" + std::string(12, ' ') + " 82    9     0     ";
    const std::size_t line100 = two.find(head);
    ASSERT_NE(line100, std::string::npos);
    two.insert(line100 + head.size(), "59 7 ");
    write_file("al_item1.dat", one);
    write_file("al_item2.dat", two);
    set(199, "前のまま", 60, 1, 0, 2000, 0, 90);
    screen.trace();
    testing::internal::CaptureStderr();
    ASSERT_TRUE(itemtab::i_load());
    EXPECT_NE(testing::internal::GetCapturedStderr().find(
                  "al_item2.dat, line 100: more items than one record; its record keeps what it held\n"),
              std::string::npos);
    EXPECT_EQ(beeps(screen.trace()), 1);
    EXPECT_STREQ(item[199].name, "前のまま");
    EXPECT_EQ(item[199].nedan, 2000);
    EXPECT_STREQ(item[150].name, "火炎");
    EXPECT_EQ(cells(28, 24, 6), " 瞬移 ") << "the damaged line's name is shown";
}

// What each broken file does to a load: nothing to the table.
TEST_F(ItemFiles, AFileThatCannotBeReadLeavesTheTableAsItWas) {
    struct Case {
        const char* broken;
        bool as_folder;
    };
    // One file stays good in each case, and it holds defaults for record 7 or 170. Both unsaved
    // names must survive, so nothing from the good file may enter the table until the other has
    // been read too.
    for (const Case c : {Case{"al_item1.dat", false}, Case{"al_item2.dat", false}, Case{"al_item1.dat", true}}) {
        SCOPED_TRACE(std::string(c.broken) + (c.as_folder ? " as a folder" : " missing"));
        itemtab::item_defaults();
        ASSERT_TRUE(itemtab::write_items());
        std::filesystem::remove(c.broken);
        if (c.as_folder) std::filesystem::create_directory(c.broken);
        set(7, "未保存", 41, 2, 3, 4, 5, 6);
        set(170, "未保存二", 41, 2, 3, 4, 5, 6);

        std::string why;
        EXPECT_FALSE(itemtab::i_load(&why));
        EXPECT_NE(why.find(c.broken), std::string::npos) << why;
        EXPECT_STREQ(item[7].name, "未保存");
        EXPECT_STREQ(item[170].name, "未保存二");
        EXPECT_STREQ(item[0].name, "お金");
        EXPECT_EQ(cells(20, 24, 8), "        ");
        std::filesystem::remove_all(c.broken);
    }
}

TEST_F(ItemFiles, AFailedSaveBeepsOnceAndKeepsBothOldFiles) {
    struct Case {
        const char* blocked;  // made a folder, which no file can replace
        const char* other;    // the other file, and what it held, if it was there
        const char* held;
    };
    for (const Case c :
         {Case{"al_item2.dat", "al_item1.dat", "old one\n"}, Case{"al_item2.dat", "al_item1.dat", nullptr},
          Case{"al_item1.dat", "al_item2.dat", "old two\n"}}) {
        SCOPED_TRACE(std::string(c.blocked) + " blocked, " + c.other + (c.held ? " there" : " not there"));
        // Each case starts from an empty folder, since the entries are counted at the end.
        for (const char* f : {"al_item1.dat", "al_item2.dat"}) std::filesystem::remove_all(f);
        std::filesystem::create_directories(std::string(c.blocked) + "/inside");
        if (c.held) write_file(c.other, c.held);
        screen.trace();

        itemtab::i_save();
        EXPECT_EQ(beeps(screen.trace()), 1);
        EXPECT_TRUE(std::filesystem::is_directory(std::string(c.blocked) + "/inside"));
        // With the second file blocked, the first must get its old bytes back, or vanish again if
        // it was not there before.
        if (c.held) EXPECT_EQ(read_file(c.other), c.held);
        else EXPECT_FALSE(std::filesystem::exists(c.other));
        EXPECT_EQ(cells(20, 24, 8), "        ");
        int entries = 0;
        for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(".")) ++entries;
        EXPECT_EQ(entries, c.held ? 2 : 1) << "no temporary file is left behind";
    }
}

// Whatever step of the save fails or is killed, once loaded both files are
// old or both new.
TEST_F(ItemFiles, TheTwoFilesHoldTogetherUnderEveryFault) {
    const std::string one = vk_test::fixture("al_item1.dat"), two = vk_test::fixture("al_item2.dat");
    std::string new_one, new_two;
    // The expected new contents are put together from golden lines, so they do not depend on the
    // saver under test.
    for (int n = 0; n < 100; ++n) {
        new_one += lines(one)[4] + "\n";  // a default record
        new_two += lines(two)[0] + "\n";
    }
    itemtab::item_defaults();
    EXPECT_TRUE(vk_test::holds_under_faults(
        {{"al_item1.dat", one, new_one}, {"al_item2.dat", two, new_two}}, [] { itemtab::write_items(); }, true));
}

// Both files are written and read under the folder's lock, so two editors
// at once never see or leave one's first file beside the other's second:
// while another holds it, a save or a load says it waits, and waits.
TEST_F(ItemFiles, BothFilesAreSavedAndLoadedUnderTheFolderLock) {
    default_files();
    for (const bool saving : {true, false}) {
        SCOPED_TRACE(saving ? "a save" : "a load");
        const std::string before = read_file("al_item1.dat");
        std::filesystem::remove("told.txt");
        int go[2];
        ASSERT_EQ(pipe(go), 0);
        // Made before the lock is taken, so it does not share the lock's file.
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            char c;
            (void)!read(go[0], &c, 1);
            set(0, "子の品", 41, 2, 3, 4, 5, 6);
            const vk::StderrTo told("told.txt");
            _exit(saving ? (itemtab::write_items() ? 0 : 1) : (itemtab::i_load() ? 0 : 1));
        }
        {
            const vk::FolderLock lock("al_item1.dat");
            ASSERT_EQ(write(go[1], "x", 1), 1);
            EXPECT_TRUE(vk_test::eventually([] {
                return read_file("told.txt").find("al_item1.dat waits for another program") != std::string::npos;
            })) << "it did not wait for the lock: "
                << read_file("told.txt");
            EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), 0) << "it went on while the lock was held";
            EXPECT_EQ(read_file("al_item1.dat"), before);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        for (int fd : {go[0], go[1]}) close(fd);
    }
    EXPECT_EQ(read_file("al_item1.dat").substr(0, 6), "子の品");
}

}  // namespace
