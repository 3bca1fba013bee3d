// The roster loader: which line lands in the slot, the check of every line
// on the way, and files that are missing or short.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "rpgkit/roster.h"
#include "tests/rpgkit/rpgkit_test.h"
#include "tests/support/utf8.h"

namespace {

using namespace rpgkit_test;
using rpgkit::ch;
using rpgkit::chr_pload;

// Line n of the golden roster, whose check numbers were worked out apart
// from the programs, and its first lines.
std::string golden_line(int n) { return vk_test::lines(vk_test::fixture("chrpara.dat"))[n] + "\n"; }

// The first lines of the golden roster, 0 to lines - 1, each with its line feed, so text added
// behind them starts a new line.
std::string roster(int lines) {
    std::string text;
    for (int n = 0; n < lines; ++n) text += golden_line(n);
    return text;
}

// What the golden roster's lines hold, as its source lists them.
rpgkit::data record(const char* name, std::initializer_list<int> numbers) {
    rpgkit::data d{};
    std::snprintf(d.name, sizeof d.name, "%s", name);
    // The list is walked without a check of its end, so it has to hold a number for each of the 22
    // fields. The check number of the line is not among them.
    auto field = numbers.begin();
    for (int16_t* f : rpgkit::fields(d)) *f = static_cast<int16_t>(*field++);
    return d;
}
const rpgkit::data line0 =
    record("勇者アレク", {100, 2, 1, 3, 4, 0, 30, 30, 8, 6, 3, 5, 9, 120, 6, 6, 4, 5, -1, -1, 100, 0});
// Holds both ends of int16_t, 32767 and -32768, so a field that lost range on loading would show.
const rpgkit::data line3 = record("魔王", {254, 2,  9,     -5,     -6,    7,   32767, 32767, 999, 800,   500,
                                           2,   98, 32767, -32768, 32000, 300, 250,   12,    13,  30000, 99});
const rpgkit::data line5 = record("名無し", {0, 2, 1, 0, 0, 0, 1, 1, 2, 3, 1, 4, 9, 1, 2, 3, 4, 5, -1, -1, 0, 0});
const rpgkit::data line99 =
    record("最後の者", {108, 2, 1, 0, 0, 0, 12, 12, 3, 3, 3, 4, 9, 50, 4, 4, 2, 2, -1, -1, 7, 0});

::testing::AssertionResult holds(const rpgkit::data& slot, const rpgkit::data& want) {
    // Compares the name and the fields but not get, which is not in the roster; a test that cares
    // about get checks it by itself.
    if (std::strcmp(slot.name, want.name) != 0)
        return ::testing::AssertionFailure() << "name " << vk::sjis::to_utf8(slot.name);
    for (int k = 0; k < rpgkit::field_count; ++k)
        if (*rpgkit::fields(slot)[k] != *rpgkit::fields(want)[k])
            return ::testing::AssertionFailure()
                   << "field " << k << " is " << *rpgkit::fields(slot)[k] << ", expected " << *rpgkit::fields(want)[k];
    return ::testing::AssertionSuccess();
}

class Roster : public ::testing::Test {
protected:
    vk_test::WorkDir folder;
    vk::TestScreen screen;
    rpgkit::data before{};

    // The slots are global and keep what an earlier test loaded, so they are emptied here. Slot 7
    // gets values of its own, 42 and 9, so that a slot left alone can be told from one that was
    // cleared.
    Roster() {
        for (auto& slot : ch) slot = rpgkit::data{};
        std::strcpy(before.name, "元の名");
        for (int16_t* field : rpgkit::fields(before)) *field = 42;
        for (int16_t& g : before.get) g = 9;
        ch[7] = before;
    }

    // Runs chr_pload in a child process on this screen; its exit status, or
    // -1 when it returned.
    int status_of(int16_t nani, int16_t i) {
        // chr_pload may end the program, which would take the test run with it, so it runs in a
        // child. The child loads into its own copy of ch: to look at a slot, a test has to call
        // chr_pload again itself.
        const pid_t pid = fork();
        if (pid == 0) {
            chr_pload(nani, i);
            // _exit skips the exit handlers and stream flushing that belong to the parent. 100
            // stands for "returned", so it must differ from the status of a code error, which is
            // 1.
            _exit(100);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        // Ended by a signal, as in a crash: neither a return nor an exit, so it gets a value no
        // test expects.
        if (!WIFEXITED(status)) return -2;
        return WEXITSTATUS(status) == 100 ? -1 : WEXITSTATUS(status);
    }
};

TEST_F(Roster, LoadsTheLineAskedForIntoTheSlotAndLeavesItsGet) {
    write_file("chrpara.dat", vk_test::fixture("chrpara.dat"));
    // Asking for the last line passes all those before it. It is an ASSERT because a code error in
    // the direct calls below would end the test program.
    ASSERT_EQ(status_of(99, 24), -1) << "every line of the golden roster passes its check";
    chr_pload(0, 7);
    EXPECT_TRUE(holds(ch[7], line0));
    chr_pload(3, 7);
    EXPECT_TRUE(holds(ch[7], line3));
    for (int16_t g : ch[7].get) EXPECT_EQ(g, 9);
    chr_pload(99, 24);
    EXPECT_TRUE(holds(ch[24], line99));
    chr_pload(5, 0);
    EXPECT_TRUE(holds(ch[0], line5));
    // The neighbours of the slots used are still empty, which shows a write to the wrong slot.
    for (int s : {1, 6, 8, 23}) EXPECT_TRUE(holds(ch[s], rpgkit::data{})) << "slot " << s;
    // Row 25 is where a code error is announced.
    EXPECT_EQ(screen.row(25), "");
}

TEST_F(Roster, ALineChangedByHandEndsTheProgramNamingItsCharacter) {
    struct Case {
        const char* what;
        std::string from, to;  // the edit in line 3
    } cases[] = {
        {"a number", " 254 ", " 253 "},
        {"the check number", " -1345\n", " 1\n"},
    };
    for (const Case& k : cases) {
        std::string text = roster(10);
        const std::size_t at = text.find(k.from, text.find("魔王"));
        ASSERT_NE(at, std::string::npos) << k.what;
        text.replace(at, k.from.size(), k.to);
        write_file("chrpara.dat", text);
        // Clears the message of the case before, which would otherwise satisfy the check of row
        // 25.
        vk::clrscr();

        EXPECT_EQ(status_of(5, 7), 1) << k.what;
        EXPECT_EQ(screen.row(25), std::string(17, ' ') + utf8(u8"魔王のコードエラー！")) << k.what;
        EXPECT_EQ(status_of(2, 7), -1) << k.what << ": lines before it pass";
    }
}

// A line that cannot be read is no hand edit to end the program for: it
// costs only itself. Asked for, it leaves the slot; passed on the way, the
// lines after it load; either way one beep and a line on standard error.
TEST_F(Roster, ADamagedLineCostsOnlyItselfAndIsTold) {
    struct Case {
        const char* what;
        std::string from, to;  // the edit in line 3
        const char* told;
    } cases[] = {
        {"a number made text", " 254 ", " x ", "chrpara.dat, line 4: \"x\" stands where a number belongs"},
        {"the line cut short",
         " 254 2 9 -5 -6 7 32767 32767 999 800 500 2 98 32767 -32768 32000 300 250 12 13 30000 99 -1345\n", " 254\n",
         "chrpara.dat, line 4: the line ends before its record does"},
        {"a name of control bytes", "魔王 ", "\x1b\a ", "chrpara.dat, line 4: its name is empty"},
        // Asked for, no record after it finds the extra item.
        {"a number too many", " -1345\n", " -1345 9\n", "chrpara.dat, line 4: more items than one record"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::string text = roster(10);
        const std::size_t at = text.find(k.from, text.find(k.from == "魔王 " ? "" : "魔王"));
        ASSERT_NE(at, std::string::npos);
        text.replace(at, k.from.size(), k.to);
        write_file("chrpara.dat", text);
        screen.trace();

        testing::internal::CaptureStderr();
        ASSERT_EQ(status_of(5, 7), -1) << "no code error";
        screen.trace();
        chr_pload(5, 7);
        EXPECT_NE(testing::internal::GetCapturedStderr().find(k.told), std::string::npos);
        EXPECT_TRUE(holds(ch[7], line5));
        EXPECT_EQ(vk_test::beeps(screen.trace()), 1);

        ch[7] = before;
        testing::internal::CaptureStderr();
        chr_pload(3, 7);
        testing::internal::GetCapturedStderr();
        EXPECT_TRUE(holds(ch[7], before)) << "the damaged line itself";
        EXPECT_EQ(vk_test::beeps(screen.trace()), 1);
        EXPECT_EQ(screen.row(25), "");
    }
}

TEST_F(Roster, MissingOrShortFileOrNegativeLineLeavesTheSlot) {
    struct Case {
        const char* what;
        std::string contents;  // empty: no file
        int16_t nani;
    } cases[] = {
        {"no file", "", 0},
        {"three lines, line 5 asked", roster(3), 5},
        {"three lines, line 3 asked", roster(3), 3},
        {"line 3 cut before its check number", roster(4).substr(0, roster(4).rfind(' ')), 3},
        {"line 1 named with a NUL", roster(1) + std::string(1, '\0') + golden_line(1).substr(golden_line(1).find(' ')),
         1},
        {"a negative line", roster(3), -1},
    };
    for (const Case& k : cases) {
        // The file of the case before has to go, or "no file" would find one.
        std::filesystem::remove("chrpara.dat");
        if (!k.contents.empty()) write_file("chrpara.dat", k.contents);
        EXPECT_EQ(status_of(k.nani, 7), -1) << k.what;
        chr_pload(k.nani, 7);
        EXPECT_TRUE(holds(ch[7], before)) << k.what;
    }
    write_file("chrpara.dat", roster(3));
    chr_pload(0, 25);  // not a slot: nothing is written
    chr_pload(0, -1);
    for (int s = 0; s < rpgkit::slot_count; ++s)
        EXPECT_TRUE(holds(ch[s], s == 7 ? before : rpgkit::data{})) << "slot " << s;
}

TEST_F(Roster, ALongNameIsCutTo19BytesOnACharacterBoundary) {
    // 9 two-byte characters and one more started at byte 18: 20 bytes.
    const std::string name = "あいうえおかきくけこ";
    const std::string rest = golden_line(0).substr(golden_line(0).find(' '));
    write_file("chrpara.dat", name + rest + "a123456789012345678901234" + rest);
    chr_pload(0, 7);
    EXPECT_EQ(std::string(ch[7].name), name.substr(0, 18));
    chr_pload(1, 7);
    EXPECT_EQ(std::string(ch[7].name), "a123456789012345678");
    EXPECT_EQ(ch[7].chr, line0.chr);
    // Led by 0x9F, the last lead byte of the first range, and cut inside the second 檗.
    write_file("chrpara.dat", "檗あいうえおかきく檗" + rest);
    chr_pload(0, 7);
    EXPECT_EQ(std::string(ch[7].name), "檗あいうえおかきく");
}

}  // namespace
