// The ten-best table: who enters and where, the name, tokuten.dat byte for
// byte, and the replay question.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform/files.h"
#include "platform/harness/harness.h"
#include "platform/stderr_to.h"

#include "tests/support/save_faults.h"
#include "tests/support/utf8.h"
#include "tests/support/wait.h"
#include "tests/vesk/test_chips.h"
#include "vesk/vesk.h"

namespace {

using vesk_test::GameScreen;
using vesk_test::text_row;

struct Entry {
    int score;
    std::string name;
};

// One line is the score, a blank, the name and CR LF, so {500, "A"} gives "500 A\r\n". The tests
// use it both for the file they put down and for the bytes they expect back.
std::string file_of(const std::vector<Entry>& table) {
    std::string s;
    for (const Entry& e : table) s += std::to_string(e.score) + " " + e.name + "\r\n";
    return s;
}

const std::vector<Entry> built_in(10, Entry{0, "No_Name"});
const std::vector<Entry> example = {{500, "A"}, {400, "B"}, {300, "C"}, {300, "D"}, {200, "E"},
                                    {100, "F"}, {50, "G"},  {40, "H"},  {30, "I"},  {20, "J"}};

// Runs the table up to its replay question, where the typed keys run out.
void until_question(GameScreen& g, int32_t score, const std::string& typed) {
    // top_ten would wait for an answer, so the keys are made to run out and the exception brings
    // control back. The text on row 22 then shows that it stopped at the question and not earlier,
    // say at the name prompt.
    g.screen.type(typed);
    EXPECT_THROW(vesk::top_ten(score), vk::OutOfKeys);
    EXPECT_EQ(text_row(g.screen.device(), 22), std::string(24, ' ') + "もう一度プレイしますか　ｙ／ｎ");
}

void expect_shown(GameScreen& g, const std::vector<Entry>& table, const char* header) {
    EXPECT_EQ(text_row(g.screen.device(), 2), std::string(24, ' ') + header);
    // The table must hold ten entries; rank 1 stands on text row 4, rank 10 on row 13.
    for (int i = 0; i < 10; ++i) {
        char line[80];
        // %-18s pads but does not cut, so a name of 19 bytes moves its score one column to the
        // right.
        std::snprintf(line, sizeof line, "%2d. %-18s   %d", i + 1, table[i].name.c_str(), table[i].score);
        EXPECT_EQ(text_row(g.screen.device(), i + 4), std::string(24, ' ') + line) << "rank " << i + 1;
    }
}

// The headers differ by one blank before 得点; the second goes with a table that a new entry has
// just joined.
const char* const first_header = "      名前                得点";
const char* const second_header = "      名前               得点";

struct EntryCase {
    const char* name;
    const std::vector<Entry>* table;  // nullptr: no tokuten.dat
    int32_t score;
    int rank;  // 1-based place of the new entry, 0 when it does not qualify
};

void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }

class VeskTopTen : public testing::TestWithParam<EntryCase> {};

TEST_P(VeskTopTen, EntersAboveTheFirstSmallerScoreAndWritesTheTable) {
    const EntryCase& c = GetParam();
    GameScreen g;
    if (c.table) g.dir.write("tokuten.dat", file_of(*c.table));
    std::vector<Entry> want = c.table ? *c.table : built_in;
    if (c.rank > 0) {
        // A score of 300 against example has rank 5: it goes in at index 4, after D and before E,
        // and pop_back then drops J to keep ten entries.
        want.insert(want.begin() + c.rank - 1, Entry{c.score, "NEW"});
        want.pop_back();
    }
    // Without a place no name is typed: if the game asked for one, the keys would run out there
    // and the question would be missing.
    until_question(g, c.score, c.rank > 0 ? "NEW{Enter}" : "");
    expect_shown(g, want, c.rank > 0 ? second_header : first_header);
    // The file is expected even when nothing entered: with no tokuten.dat and a score of 0, it
    // becomes ten lines of "0 No_Name".
    EXPECT_EQ(g.dir.read("tokuten.dat"), file_of(want));
}

INSTANTIATE_TEST_SUITE_P(Tables, VeskTopTen,
                         testing::Values(EntryCase{"built_in_table_any_score_above_0", nullptr, 1, 1},
                                         EntryCase{"built_in_table_0_does_not_enter", nullptr, 0, 0},
                                         EntryCase{"top_score", &example, 501, 1},
                                         EntryCase{"tie_goes_below_the_older_equal_scores", &example, 300, 5},
                                         EntryCase{"tie_with_the_tenth_does_not_enter", &example, 20, 0},
                                         EntryCase{"just_above_the_tenth", &example, 21, 10},
                                         EntryCase{"below_the_tenth", &example, 19, 0},
                                         EntryCase{"beyond_16_bits", &example, 70000, 1}),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(VeskTopTen, TheGoldenTableIsShownAndWrittenBackByteForByte) {
    GameScreen g;
    const std::string golden = vk_test::fixture("tokuten.dat");
    g.dir.write("tokuten.dat", golden);
    // -10 is below the tenth score, -5, so no name is asked for and the table stays as loaded.
    until_question(g, -10, "");
    expect_shown(g,
                 {{12345, "勇者"},
                  {9000, "ABCDEFGHIJKLMNOPQRS"},
                  {500, "B"},
                  {300, "C"},
                  {300, "D"},
                  {200, "ｽｺｱ"},
                  {100, "F"},
                  {40, "No_Name"},
                  {0, "No_Name"},
                  {-5, "Minus"}},
                 first_header);
    EXPECT_TRUE(vk_test::same_bytes(g.dir.read("tokuten.dat"), golden));
}

// A line whose score cannot be read costs only its own entry, which keeps
// its built-in value: one beep, standard error says which line and why,
// and the entries after it are read as if it were whole.
TEST(VeskTopTen, ADamagedLineCostsOnlyItsOwnEntry) {
    struct Case {
        const char* what;
        const char* line3;
        const char* told;
    } cases[] = {
        {"a score made text", "x B", "tokuten.dat, line 3: \"x\" stands where a number belongs"},
        {"a letter in the score", "5x0 B", "tokuten.dat, line 3: more items than one record"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameScreen g;
        const std::string golden = vk_test::fixture("tokuten.dat");
        std::string file = golden;
        file.replace(file.find("500 B"), 5, c.line3);
        g.dir.write("tokuten.dat", file);
        g.screen.trace();
        testing::internal::CaptureStderr();
        until_question(g, -10, "");
        EXPECT_NE(testing::internal::GetCapturedStderr().find(c.told), std::string::npos);
        EXPECT_EQ(g.screen.trace(), "beep\n");
        std::string want = golden;
        // The entry stays third with its 0, above the 300 that follows: the table is not sorted
        // again on its way through.
        want.replace(want.find("500 B"), 5, "0 No_Name");
        EXPECT_TRUE(vk_test::same_bytes(g.dir.read("tokuten.dat"), want));
    }
}

// The saver ends every line, so a file that ends inside a line was cut off
// there, and the entry read last may be cut with it (a name cut short
// reads as a whole one): it keeps what it held, and the load is told as
// the other loaders tell a file cut short. So are extra items on the
// tenth line, where no entry after it finds them.
TEST(VeskTopTen, AFileCutOffInMidLineOrATenthLineTooLongCostsItsEntry) {
    const std::string golden = vk_test::fixture("tokuten.dat");
    std::vector<Entry> first_only = built_in;
    first_only[0] = {12345, "勇者"};
    std::vector<Entry> tenth_lost = example;
    tenth_lost[9] = built_in[9];
    std::string tenth_long = file_of(example);
    tenth_long.insert(tenth_long.size() - 2, " 7");
    struct Case {
        const char* what;
        std::string file;
        const std::vector<Entry>& want;
        const char* told;
    } cases[] = {
        {"cut in a name", golden.substr(0, golden.find("HIJ")), first_only,
         "tokuten.dat, line 2: the file ends inside a record"},
        {"cut behind a score", golden.substr(0, golden.find(" ABC")), first_only,
         "tokuten.dat, line 2: the file ends inside a record"},
        {"cut before its line end", golden.substr(0, golden.find("\r\n500")), first_only,
         "tokuten.dat, line 2: the file ends inside a record"},
        {"the tenth line too long", tenth_long, tenth_lost, "tokuten.dat, line 10: more items than one record"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameScreen g;
        g.dir.write("tokuten.dat", c.file);
        g.screen.trace();
        testing::internal::CaptureStderr();
        until_question(g, -10, "");
        EXPECT_NE(testing::internal::GetCapturedStderr().find(c.told), std::string::npos);
        EXPECT_EQ(g.screen.trace(), "beep\n");
        EXPECT_EQ(g.dir.read("tokuten.dat"), file_of(c.want));
    }
}

TEST(VeskTopTen, AShortOrForeignFileKeepsTheBuiltInEntriesItDoesNotGive) {
    GameScreen g;
    // Any white space separates the items; a name longer than 19 bytes is cut
    // on a character boundary (the 19th byte would split 字).
    g.dir.write("tokuten.dat", "900\n  ABCDEFGHIJKLMNOPQR字XYZ \n 800 B\n");
    until_question(g, 0, "");
    std::vector<Entry> want = built_in;
    want[0] = {900, "ABCDEFGHIJKLMNOPQR"};
    want[1] = {800, "B"};
    EXPECT_EQ(g.dir.read("tokuten.dat"), file_of(want));
}

TEST(VeskTopTen, ADamagedFileLosesNoEntryAndItsNamesCannotActOnTheScreen) {
    GameScreen g;
    std::string file = "1 " + std::string(2000, 'A') + "\r\n";  // longer than any read buffer
    file += "2 \x1b[2J\aEsc\r\n";
    // The length is given because the string would otherwise end at the NUL; the 8 counts that
    // byte, CR and LF too.
    file += std::string("3 \0Nul\r\n", 8);  // once saved as an empty name, then read as the next score
    file += "4 \x01\x7f\r\n";
    // Scores beyond 32 bits are expected to stop at the nearest limit, 2147483647 or -2147483648,
    // without a beep.
    file += "99999999999 Big\r\n-99999999999 Small\r\n";
    file += "7 G\r\n8 H\r\n9 I\r\n10 J\r\n11 Late\r\n";
    g.dir.write("tokuten.dat", file);
    g.screen.trace();
    // The smallest int is written as a subtraction because 2147483648 does not fit an int. It ties
    // at best with Small, so nothing enters.
    until_question(g, -2147483647 - 1, "");
    const std::vector<Entry> want = {
        {1, std::string(19, 'A')},  {2, "[2JEsc"}, {3, "Nul"}, {4, "No_Name"}, {2147483647, "Big"},
        {-2147483647 - 1, "Small"}, {7, "G"},      {8, "H"},   {9, "I"},       {10, "J"}};
    expect_shown(g, want, first_header);
    EXPECT_EQ(g.screen.trace(), "") << "no beep";
    EXPECT_EQ(g.dir.read("tokuten.dat"), file_of(want));
}

// Two games ending at once in one folder: the one still typing its name
// saves last and keeps the entry the other saved meanwhile.
TEST(VeskTopTen, TwoGamesEndingAtOnceBothKeepTheirEntries) {
    vk_test::WorkDir dir;
    dir.write("veskchip.c16", vesk_test::chip_bank());
    dir.write("tokuten.dat", file_of(std::vector<Entry>(10, Entry{-5, "Old"})));  // so a score of 0 enters
    const auto game = [] {
        return std::make_unique<vk::Harness>(std::string(VK_BIN_DIR) + "/vesk", std::vector<std::string>{},
                                             vk::RunOptions{.seed = 1});
    };
    auto first = game(), second = game();
    first->wait();
    second->wait();
    first->keys("c");  // gives up: at the name prompt
    // The first game has to stand at its prompt before the second gets its keys, so that the
    // second saves while the first is still typing.
    first->wait();
    second->keys("cSecond{Enter}");
    second->wait();
    first->keys("First{Enter}");
    first->wait();
    std::vector<Entry> want(10, Entry{-5, "Old"});
    // Both scores are 0 and a tie goes below, so Second, saved earlier, stays on top. The two Old
    // entries pushed off equal those left, so overwriting the first two gives the same table.
    want[0] = {0, "Second"};
    want[1] = {0, "First"};
    EXPECT_EQ(dir.read("tokuten.dat"), file_of(want));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "tokuten.dat~")) << "the merge read the other's table first";
    EXPECT_EQ(text_row(first->device(), 4).substr(24, 24), " 1. Second              ")
        << "the table shown is the one saved";
}

// Another program holds the folder's lock as the game ends: the table's
// save says it waits and writes nothing; let go, the entry is saved whole
// and the question comes.
TEST(VeskTopTen, AGameEndingWhileTheFolderIsLockedWaitsThenSavesItsEntry) {
    vk_test::WorkDir dir;
    dir.write("veskchip.c16", vesk_test::chip_bank());
    const std::string old = file_of(std::vector<Entry>(10, Entry{-5, "Old"}));
    dir.write("tokuten.dat", old);
    {
        const vk::StderrTo told("told.txt");
        vk::Harness h(std::string(VK_BIN_DIR) + "/vesk", {}, vk::RunOptions{.seed = 1});
        h.keys("c");  // gives up: at the name prompt
        h.wait();
        {
            const vk::FolderLock lock("tokuten.dat");
            h.burst("Late{Enter}");
            EXPECT_TRUE(vk_test::eventually([&] {
                return dir.read("told.txt").find("vesk: tokuten.dat waits for another program") != std::string::npos;
            })) << dir.read("told.txt");
            EXPECT_EQ(h.status(), "running");
            EXPECT_EQ(dir.read("tokuten.dat"), old);
        }
        h.wait();
        EXPECT_EQ(text_row(h.device(), 22), std::string(24, ' ') + "もう一度プレイしますか　ｙ／ｎ");
    }
    std::vector<Entry> want(10, Entry{-5, "Old"});
    want[0] = {0, "Late"};
    EXPECT_EQ(dir.read("tokuten.dat"), file_of(want));
}

// One score file hard-linked into two play folders: a game in A is killed
// in its save's write in place, leaving its kept copy. The next game in A
// finds the old table back; but after a whole game saved through B, that
// game's entry stands and A's stale copy goes.
TEST(VeskTopTen, ASaveKilledInOneFolderNeverUndoesAGameSavedThroughAnother) {
    namespace fs = std::filesystem;
    const vk_test::WorkDir root;
    const auto game = [&](const char* folder, const char* fault, const std::string& keys) {
        fs::current_path(root.path() / folder);
        if (fault) setenv("VK_SAVE_FAULT", fault, 1);
        vk::Harness g(std::string(VK_BIN_DIR) + "/vesk", {}, vk::RunOptions{.seed = 1});
        unsetenv("VK_SAVE_FAULT");
        fs::current_path(root.path());
        g.keys(keys);
        g.wait();
        if (!fault) g.keys("n");
        g.wait();
        return g.exit_status();
    };
    for (const bool saved_in_b : {false, true}) {
        SCOPED_TRACE(saved_in_b ? "a game saved through B since" : "nothing since");
        for (const char* folder : {"A", "B"}) {
            fs::remove_all(root.path() / folder);
            fs::create_directory(root.path() / folder);
            root.write(std::string(folder) + "/veskchip.c16", vesk_test::chip_bank());
        }
        root.write("A/tokuten.dat", file_of(std::vector<Entry>(10, Entry{-5, "Old"})));
        fs::create_hard_link(root.path() / "A/tokuten.dat", root.path() / "B/tokuten.dat");
        // The steps: the kept copy written, synced, named, its folder synced;
        // the table written in place; then the kill, before it is cut.
        EXPECT_NE(game("A", "6:kill", "cAnn{Enter}"), std::optional<int>(0));
        const auto in_a = [&] { return std::distance(fs::directory_iterator(root.path() / "A"), {}); };
        ASSERT_EQ(in_a(), 3) << "the killed game left its kept copy";
        ASSERT_TRUE(root.read("B/tokuten.dat").starts_with("0 Ann\r\n-5 Old")) << "and the table half written";
        if (saved_in_b) {
            EXPECT_EQ(game("B", nullptr, "cBee{Enter}"), std::optional<int>(0));
        }
        EXPECT_EQ(game("A", nullptr, "cCat{Enter}"), std::optional<int>(0));
        const std::string table = root.read("A/tokuten.dat");
        std::vector<Entry> old_and_cat(10, Entry{-5, "Old"});
        old_and_cat[0] = {0, "Cat"};
        if (saved_in_b) {
            EXPECT_NE(table.find("0 Bee\r\n0 Cat\r\n"), std::string::npos) << table;
        } else {
            EXPECT_EQ(table, file_of(old_and_cat));
        }
        EXPECT_EQ(in_a(), 2) << "the kept copy is gone";
    }
}

TEST(VeskTopTen, ATypedNameIsOneWordCutTo19BytesOnACharacterBoundary) {
    GameScreen g;
    // The empty Enter does not end the prompt, and the blanks before the word are skipped. 漢 would
    // need bytes 19 and 20, so only the 18 letters remain.
    until_question(g, 10, "{Enter}  ABCDEFGHIJKLMNOPQR漢字 rest{Enter}");
    std::vector<Entry> want = built_in;
    want[0] = {10, "ABCDEFGHIJKLMNOPQR"};
    EXPECT_EQ(g.dir.read("tokuten.dat"), file_of(want));
}

// Led by 0x9F, the last lead byte of the first range, and cut inside the
// second 檗: typed, and read from the file.
TEST(VeskTopTen, ANameLedBy0x9FIsCutOnACharacterBoundaryTypedOrRead) {
    GameScreen g;
    g.dir.write("tokuten.dat", "5 檗あいうえおかきく檗\r\n");
    until_question(g, 10, utf8(u8"檗あいうえおかきく檗{Enter}"));
    std::vector<Entry> want = built_in;
    want[0] = {10, "檗あいうえおかきく"};
    want[1] = {5, "檗あいうえおかきく"};
    EXPECT_EQ(g.dir.read("tokuten.dat"), file_of(want));
}

TEST(VeskTopTen, AFailedSaveBeepsOnceAndTheGameGoesOn) {
    GameScreen g;
    // A directory of that name makes the save fail whatever rights the user has. The score of 0
    // does not enter, so no name has to be typed.
    std::filesystem::create_directory(g.dir.path() / "tokuten.dat");
    g.screen.trace();
    testing::internal::CaptureStderr();
    until_question(g, 0, "");
    EXPECT_EQ(g.screen.trace(), "beep\n");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot save tokuten.dat"), std::string::npos);
}

TEST(VeskTopTen, OnlyYOrNAnswerTheQuestionAndYDealsANewGameAtScore0) {
    GameScreen g;
    vesk::c_vesk = 65;
    vesk::tokuten = 40;
    // Letter, digit, blank and Enter must be passed over; Y is the last key, and top_ten returns
    // instead of running out of keys.
    g.screen.type("a5 {Enter}Y");
    vesk::top_ten(0);
    EXPECT_EQ(vesk::tokuten, 0);
    EXPECT_EQ(vesk::c_vesk, 65);
    // GameScreen starts with an empty board, so a count of pieces left and a chip drawn mean that
    // a new board was dealt.
    EXPECT_EQ(text_row(g.screen.device(), 4), " 残りの駒 =380");
    EXPECT_EQ(text_row(g.screen.device(), 8), " 得点 =    0");
    EXPECT_EQ(text_row(g.screen.device(), 22), "");
    EXPECT_EQ(vesk_test::chip_at(g.screen.device(), 10, 2), vesk::vesk[0][1]);

    g.screen.type("y");
    vesk::top_ten(0);
    EXPECT_EQ(text_row(g.screen.device(), 4), " 残りの駒 =380");
}

TEST(VeskTopTen, NOrNEndsTheProgramWithStatus0) {
    for (const char* key : {"n", "N"}) {
        GameScreen g;
        g.screen.type(std::string("q") + key);
        // EXPECT_EXIT runs the call in a child process, so the exit does not end the test program.
        EXPECT_EXIT(vesk::top_ten(0), testing::ExitedWithCode(0), "") << key;
    }
}

// Whatever step of the save fails or is killed, tokuten.dat is the whole
// old table or the whole new one.
TEST(VeskTopTen, TheTableSaveHoldsUnderEveryFault) {
    GameScreen g;
    int32_t ten[10];
    char name[10][vesk::name_size];
    std::string want;
    for (int i = 0; i < 10; ++i) {
        // Scores run from 1000 down to 910 and no line equals one of the old table, so a mixture
        // of old and new would be noticed.
        ten[i] = 1000 - 10 * i;
        std::snprintf(name[i], sizeof name[i], "New%d", i);
        want += std::to_string(ten[i]) + " " + name[i] + "\r\n";
    }
    EXPECT_TRUE(vk_test::holds_under_faults({{"tokuten.dat", vk_test::fixture("tokuten.dat"), want}},
                                            [&] { vesk::tokuten_save(ten, name); }, false, {"veskchip.c16"}));
}

}  // namespace
