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

// Line n of the test roster: the name and numbers that tell the line apart,
// negatives included.
rpgkit::data line_record(int n) {
    rpgkit::data d{};
    std::snprintf(d.name, sizeof d.name, "勇者%d", n);
    int k = 0;
    for (int16_t* field : rpgkit::fields(d)) *field = static_cast<int16_t>(n * 100 + k++ - 7);
    d.buki = static_cast<int16_t>(-1 - n);
    return d;
}

// A roster line as chartab writes it: name, the 22 numbers and the check
// number, a blank between items, a line feed at the end.
std::string roster_line(const rpgkit::data& d) {
    std::string s = d.name;
    for (const int16_t* field : rpgkit::fields(d)) s += " " + std::to_string(*field);
    return s + " " + std::to_string(rpgkit::check_number(d)) + "\n";
}

std::string roster(int lines) {
    std::string text;
    for (int n = 0; n < lines; ++n) text += roster_line(line_record(n));
    return text;
}

::testing::AssertionResult holds(const rpgkit::data& slot, const rpgkit::data& want) {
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
        const pid_t pid = fork();
        if (pid == 0) {
            chr_pload(nani, i);
            _exit(100);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status)) return -2;
        return WEXITSTATUS(status) == 100 ? -1 : WEXITSTATUS(status);
    }
};

TEST_F(Roster, LoadsTheLineAskedForIntoTheSlotAndLeavesItsGet) {
    write_file("chrpara.dat", roster(100));
    chr_pload(0, 7);
    EXPECT_TRUE(holds(ch[7], line_record(0)));
    chr_pload(5, 7);
    EXPECT_TRUE(holds(ch[7], line_record(5)));
    for (int16_t g : ch[7].get) EXPECT_EQ(g, 9);
    chr_pload(99, 24);  // every line of a roster the saver wrote passes
    EXPECT_TRUE(holds(ch[24], line_record(99)));
    chr_pload(1, 0);
    EXPECT_TRUE(holds(ch[0], line_record(1)));
    for (int s : {1, 6, 8, 23}) EXPECT_TRUE(holds(ch[s], rpgkit::data{})) << "slot " << s;
    EXPECT_EQ(screen.row(25), "");
}

TEST_F(Roster, ALineChangedByHandEndsTheProgramNamingItsCharacter) {
    struct Case {
        const char* what;
        std::string from, to;  // the edit in line 3
    } cases[] = {
        {"a number", " 303 ", " 304 "},
        {"a number made text", " 303 ", " x "},
        {"the check number", " " + std::to_string(rpgkit::check_number(line_record(3))) + "\n", " 1\n"},
    };
    for (const Case& k : cases) {
        std::string text = roster(10);
        const std::size_t at = text.find(k.from, text.find("勇者3"));
        ASSERT_NE(at, std::string::npos) << k.what;
        text.replace(at, k.from.size(), k.to);
        write_file("chrpara.dat", text);
        vk::clrscr();

        EXPECT_EQ(status_of(5, 7), 1) << k.what;
        EXPECT_EQ(screen.row(25), std::string(17, ' ') + utf8(u8"勇者3のコードエラー！")) << k.what;
        EXPECT_EQ(status_of(2, 7), -1) << k.what << ": lines before it pass";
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
        {"line 1 named with a NUL", roster(1) + std::string(1, '\0') + roster(2).substr(roster(1).size() + 5), 1},
        {"a negative line", roster(3), -1},
    };
    for (const Case& k : cases) {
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
    rpgkit::data d = line_record(0);
    // 9 two-byte characters and one more started at byte 18: 20 bytes.
    const std::string name = "あいうえおかきくけこ";
    std::string text = roster_line(d);
    text.replace(0, std::strlen(d.name), name);
    text += "a123456789012345678901234 " + roster_line(d).substr(std::strlen(d.name) + 1);
    write_file("chrpara.dat", text);
    chr_pload(0, 7);
    EXPECT_EQ(std::string(ch[7].name), name.substr(0, 18));
    chr_pload(1, 7);
    EXPECT_EQ(std::string(ch[7].name), "a123456789012345678");
    EXPECT_EQ(ch[7].chr, d.chr);
}

}  // namespace
