// The real program under the headless driver: a map drawn, characters
// placed and removed, numbers listed, saved byte for byte as the golden
// file and loaded back; what it refuses; what it asks; the chip sheet; the
// sample map; and no display.
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "platform/files.h"
#include "platform/stderr_to.h"
#include "rpgkit/roster_check.h"
#include "tests/mapedit/mapedit_test.h"
#include "tests/support/no_display.h"
#include "tests/support/wait.h"

namespace {

using namespace mapedit_test;
namespace fs = std::filesystem;
namespace me = mapedit;
namespace kit = rpgkit;

// The editor in a folder of the numbered bank and the golden roster.
class Run : public ::testing::Test {
protected:
    vk_test::WorkDir folder;
    Run() {
        write_file("c_chip.c16", numbered_bank());
        write_file("chrpara.dat", read_file(fixtures + "chrpara.dat"));
    }
    // Types the keys, waits for the program to take them all.
    static void type(vk::Harness& h, const std::string& keys) {
        h.keys(keys);
        h.wait();
    }
    static int chip(vk::Harness& h, int gx, int gy) { return chip_at(h.device(), gx, gy); }
};

TEST_F(Run, DrawsPlacesListsAndSavesTheGoldenMapThenLoadsItBack) {
    vk::Harness h(VK_BIN_DIR "/mapedit");
    h.wait();
    EXPECT_EQ(h.row(25), utf8(u8"map0.dat がないので新しいマップです"));
    EXPECT_EQ(cues(h.trace()), no_cue);

    // The pen from the chip sheet: from chip 12 a column on and four up, 24.
    type(h, "k68888 ");
    EXPECT_EQ(h.row(24).substr(31, 7), "pen  24");
    // A ring of wall around (10..11, 10..11), open at its corner (12, 12).
    type(h, std::string(9, '6') + std::string(9, '2') + " 6 6 6 2 2 24 4 4 8 8 ");
    EXPECT_EQ(cues(h.trace()), std::vector<int>(11, 1));
    // The fill inside it with 13 does not run out through the corner.
    type(h, std::string(11, '7') + "6-");
    for (int x = 8; x <= 13; ++x)
        for (int y = 8; y <= 13; ++y) {
            const bool inside = x >= 10 && x <= 11 && y >= 10 && y <= 11;
            const bool ring = x >= 9 && x <= 12 && y >= 9 && y <= 12 && !inside && !(x == 12 && y == 12);
            EXPECT_EQ(chip(h, x, y), inside ? 13 : ring ? 24 : 10) << x << ", " << y;
        }
    // Two paints, both undone, one done again: (0, 0) painted, (1, 0) not.
    type(h, std::string(10, '4') + std::string(10, '8') + " 6 uur");
    EXPECT_EQ(chip(h, 0, 0), 13);
    EXPECT_EQ(chip(h, 1, 0), 10);
    EXPECT_EQ(h.row(24).substr(0, 18), "map   0* x  0 y  0") << "the cursor went back with the steps";
    h.trace();

    // Characters chosen from the roster: line 0 in slot 7, line 1 in slot
    // 5, line 0 in slot 6 and removed again; line 2 (its check number does
    // not fit) and line 3 (after it) refused.
    type(h, std::string(20, '6') + std::string(20, '2') + "c7{Enter}{Enter}6c5{Enter}2{Enter}6c6{Enter}{Enter}x");
    EXPECT_EQ(chip(h, 20, 20), 101);
    EXPECT_EQ(chip(h, 20, 19), 100);
    EXPECT_EQ(chip(h, 21, 20), 33);
    EXPECT_EQ(chip(h, 22, 20), 10);
    EXPECT_EQ(chip(h, 22, 19), 10);
    EXPECT_EQ(cues(h.trace()), std::vector<int>(4, 1));
    type(h, "6c8{Enter}22{Enter}");
    EXPECT_EQ(h.row(25), utf8(u8"chrpara.dat 2 行目 魔王のコードエラー！"));
    EXPECT_EQ(cues(h.trace()), error_cue);
    type(h, "c8{Enter}222{Enter}");
    EXPECT_EQ(h.row(25), utf8(u8"chrpara.dat 2 行目 魔王のコードエラー！")) << "line 2 is read on the way to line 3";
    EXPECT_EQ(h.status(), "waiting");
    EXPECT_EQ(chip(h, 23, 20), 10);

    // The lists: a thing, the first warp point (its cell 15 16 gets the
    // mark), the last of the six numbers.
    // A line's first word answers: "9" never reaches the next prompt.
    type(h, "t -5{Enter}t 15 9{Enter}6 16{Enter}6 1{Enter}6 40000{Enter}");
    EXPECT_EQ(h.row(2), "  [  0]       15      16       1   40000       0");
    type(h, "t22222 7{Enter}");
    EXPECT_EQ(h.row(12), "  [  5]        7");
    type(h, "e");
    EXPECT_EQ(chip(h, 15, 16), rpgkit::warp_mark);
    EXPECT_EQ(chip(h, 0, 0), 13) << "the view is back";

    h.trace();
    type(h, "s4 x{Enter}");
    EXPECT_EQ(h.row(25), utf8(u8"map4.dat に保存しました"));
    EXPECT_EQ(cues(h.trace()), save_cue);
    EXPECT_TRUE(vk_test::same_bytes(read_file("map4.dat"), read_file(fixtures + "map4.dat")));
    EXPECT_EQ(h.row(24).substr(0, 8), "map   4 ");

    // Changed, then loaded back over the change after saying yes.
    type(h, "9 l");
    EXPECT_EQ(h.row(25), utf8(u8"変更を保存していません。読み込みますか y/n"));
    type(h, "y4{Enter}");
    EXPECT_EQ(h.row(25), utf8(u8"map4.dat を読み込みました"));
    EXPECT_EQ(cues(h.trace()), (std::vector<int>{1, 5}));
    EXPECT_EQ(chip(h, 23, 20), 10);
    EXPECT_EQ(chip(h, 20, 19), 100);
    EXPECT_EQ(chip(h, 15, 16), rpgkit::warp_mark);
    type(h, "u");
    EXPECT_EQ(cues(h.trace()), error_cue) << "a load starts the steps anew";
    type(h, "a");
    EXPECT_EQ(h.status(), "exited 0") << "nothing unsaved: no question";
    EXPECT_EQ(h.text(), std::string(25, '\n'));
    EXPECT_EQ(h.device().graphics_on, 0u);
}

// What it cannot do is refused on the hint line with the error cue, and the
// map is as it was.
TEST_F(Run, RefusesWhatItCannotDoAndGoesOn) {
    write_file("map0.dat", read_file(fixtures + "map4.dat"));
    const std::string roster = read_file("chrpara.dat");
    write_file("chrpara.dat", roster.substr(0, roster.find('\n', roster.find('\n') + 1) + 1));  // lines 0 and 1
    vk::Harness h(VK_BIN_DIR "/mapedit");
    h.wait();
    EXPECT_EQ(h.row(25), utf8(u8"map0.dat です"));
    const std::string pixels = h.pixels();
    const struct {
        const char* keys;
        const char8_t* says;
    } cases[] = {
        {"sx1{Enter}", u8"x1 は数ではありません: やめました"},
        {"labc{Enter}", u8"abc は数ではありません: やめました"},
        {"s40000{Enter}", u8"0 から 32767 までの数です: やめました"},
        {"c4{Enter}", u8"5 から 24 までの数です: やめました"},
        {"x", u8"ここには だれもいません"},
        {"u", u8"もう戻せません"},
        {"r", u8"やり直すものがありません"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        h.trace();
        type(h, c.keys);
        EXPECT_EQ(h.row(25), utf8(c.says));
        EXPECT_EQ(cues(h.trace()), error_cue);
        EXPECT_EQ(h.status(), "waiting");
        EXPECT_EQ(h.pixels(), pixels);
        EXPECT_EQ(h.row(24).substr(0, 8), "map   0 ");
        EXPECT_EQ(h.row(2), "") << "the prompt's lines are gone";
    }
    fs::remove("chrpara.dat");
    type(h, "c24{Enter}");
    EXPECT_EQ(h.row(25), utf8(u8"chrpara.dat がありません"));
    EXPECT_FALSE(fs::exists("map1.dat") || fs::exists("map40000.dat"));

    // A save that cannot be written is not taken for one.
    fs::create_directory("map7.dat");
    h.trace();
    type(h, " s7{Enter}y");
    EXPECT_EQ(h.row(25), utf8(u8"map7.dat に保存できませんでした"));
    EXPECT_EQ(cues(h.trace()), (std::vector<int>{1, 0, 4})) << "the paint, m_save's beep, the refusal";
    EXPECT_EQ(h.row(24).substr(0, 8), "map   0*") << "still map 0, and still unsaved";
}

TEST_F(Run, WithoutTheChipBankItSaysSoAndDrawsPlainCells) {
    fs::remove("c_chip.c16");
    vk::Harness h(VK_BIN_DIR "/mapedit");
    h.wait();
    EXPECT_EQ(h.row(25), utf8(u8"c_chip.c16 がありません: チップは描けません"));
    EXPECT_EQ(cues(h.trace()), std::vector<int>{0}) << "c_load's beep";
    EXPECT_EQ(chip(h, 5, 5), 0);
    type(h, "a");
    EXPECT_EQ(h.status(), "exited 0");
}

TEST_F(Run, AMapThatBreaksOffLoadsWhatItHoldsAndSaysWhere) {
    const std::string whole = read_file(fixtures + "map4.dat");
    // Cut inside the things: the cells are the file's, the rest empty.
    write_file("map0.dat", whole.substr(0, whole.find('\n') + 1) + "0 0 0 0\n0 0");
    vk::Harness h(VK_BIN_DIR "/mapedit");
    h.wait();
    EXPECT_EQ(h.row(25), utf8(u8"map0.dat は壊れています: 物 1 から先は空のマップです"));
    EXPECT_EQ(cues(h.trace()), error_cue);
    EXPECT_EQ(chip(h, 9, 9), 24);
    EXPECT_EQ(chip(h, 15, 16), 10) << "no warp point";
    EXPECT_EQ(chip(h, 20, 19), 10) << "no one placed";
    type(h, "a");
    EXPECT_EQ(h.status(), "exited 0") << "nothing changed: the file stays as it is";
    EXPECT_EQ(read_file("map0.dat"), whole.substr(0, whole.find('\n') + 1) + "0 0 0 0\n0 0");
}

TEST_F(Run, AsksBeforeLosingChangesOrAnotherMap) {
    write_file("map3.dat", read_file(fixtures + "map4.dat"));
    vk::Harness h(VK_BIN_DIR "/mapedit");
    type(h, " a");
    EXPECT_EQ(h.row(25), utf8(u8"変更を保存していません。終わりますか y/n"));
    type(h, "n");
    EXPECT_EQ(h.row(25), utf8(u8"続けます"));
    type(h, "ln");
    EXPECT_EQ(h.row(25), utf8(u8"読み込みませんでした"));
    EXPECT_EQ(chip(h, 0, 0), 12);
    type(h, "s3{Enter}");
    EXPECT_EQ(h.row(25), utf8(u8"map3.dat はもうあります。置き換えますか y/n"));
    type(h, "x");
    EXPECT_EQ(h.row(25), utf8(u8"保存しませんでした"));
    EXPECT_EQ(read_file("map3.dat"), read_file(fixtures + "map4.dat"));
    type(h, "s3{Enter}y");
    EXPECT_EQ(h.row(25), utf8(u8"map3.dat に保存しました"));
    EXPECT_NE(read_file("map3.dat"), read_file(fixtures + "map4.dat"));
    type(h, "9 s3{Enter}");  // its own number: no question
    EXPECT_EQ(h.row(25), utf8(u8"map3.dat に保存しました"));
    type(h, "a");
    EXPECT_EQ(h.status(), "exited 0");
}

// Another program's version of the map, written since the editor read it,
// is kept beside it as map0.dat~: the status line and the title say so.
TEST_F(Run, ASaveOverAMapChangedElsewhereSaysWhereThatVersionIsKept) {
    write_file("map0.dat", read_file(fixtures + "map4.dat"));
    vk::Harness h(VK_BIN_DIR "/mapedit");
    h.wait();
    const std::string theirs = read_file(fixtures + "map4.dat") + "0\n";
    write_file("map0.dat", theirs);
    type(h, " s0{Enter}");
    EXPECT_EQ(h.row(25), utf8(u8"map0.dat に保存しました。他で変わった版を map0.dat~ に残しました"));
    EXPECT_EQ(h.title(), "mapedit - map0.dat changed elsewhere: that version kept as map0.dat~")
        << "the save's own notice weighs less";
    EXPECT_EQ(read_file("map0.dat~"), theirs);
    h.idle(2000);
    EXPECT_EQ(h.title(), "mapedit") << "two seconds on";
    type(h, "6s0{Enter}");
    EXPECT_EQ(h.row(25), utf8(u8"map0.dat に保存しました")) << "its own version since";
    EXPECT_EQ(h.title(), "mapedit - saved map0.dat");
}

// Another program holds the folder's lock: the save waits, says so, and
// writes nothing until the lock is let go; then the map is saved whole.
TEST_F(Run, ASaveWhileTheFolderIsLockedWaitsThenSavesTheMap) {
    write_file("map0.dat", read_file(fixtures + "map4.dat"));
    const std::string before = read_file("map0.dat");
    {
        const vk::StderrTo told("told.txt");
        vk::Harness h(VK_BIN_DIR "/mapedit");
        type(h, " ");
        {
            const vk::FolderLock lock("map0.dat");
            h.burst("s0{Enter}");
            EXPECT_TRUE(vk_test::eventually([] {
                return read_file("told.txt").find("mapedit: map0.dat waits for another program") != std::string::npos;
            })) << read_file("told.txt");
            EXPECT_EQ(h.status(), "running");
            EXPECT_EQ(read_file("map0.dat"), before);
        }
        h.wait();
        EXPECT_EQ(h.row(25), utf8(u8"map0.dat に保存しました"));
    }
    EXPECT_NE(read_file("map0.dat"), before) << "the painted cell is saved";
    EXPECT_FALSE(fs::exists("map0.dat~")) << "its own version: nothing kept aside";
}

TEST_F(Run, TheChipSheetChoosesThePenAndIsNotDrawnOn) {
    vk::Harness h(VK_BIN_DIR "/mapedit");
    h.wait();
    const auto& page1 = h.device().page[1];
    const std::vector<uint8_t> sheet(&page1[0][0], &page1[0][0] + sizeof page1);
    type(h, "k");
    EXPECT_EQ(h.device().visual_page, 1u);
    EXPECT_EQ(h.row(13).substr(0, 3), utf8(u8"□")) << "on chip 12";
    type(h, "66662");
    EXPECT_EQ(h.row(14).substr(8, 3), utf8(u8"□")) << "on chip 77";
    EXPECT_NE(h.row(2).find(utf8(u8"チップ  77")), std::string::npos);
    type(h, "e");
    EXPECT_EQ(h.device().visual_page, 0u);
    EXPECT_EQ(h.row(24).substr(31, 7), "pen  12") << "e leaves the pen as it was";
    type(h, "k66662 ");
    EXPECT_EQ(h.row(24).substr(31, 7), "pen  77");
    EXPECT_EQ(chip(h, 19, 23), 77);
    EXPECT_TRUE(std::equal(sheet.begin(), sheet.end(), &page1[0][0])) << "the sheet itself is as it was";
    EXPECT_EQ(h.row(14), "") << "the frame is gone";
}

// The mouse through vkrun: a click moves the cursor, a drag paints one
// undo step, a right click takes the chip, the wheel scrolls; in the chip
// sheet a click picks a chip, in the lists an entry, in the whole map at a
// glance a place to jump to.
TEST_F(Run, TheMouseMovesPaintsTakesScrollsAndPicks) {
    write_file("map0.dat", read_file(fixtures + "map4.dat"));
    vk::Harness h(VK_BIN_DIR "/mapedit");
    h.wait();
    auto cell_px = [](int c) { return 16 * c + 7; };
    h.click(cell_px(6), cell_px(3));
    h.wait();
    EXPECT_EQ(h.row(24).substr(0, 18), "map   0  x  6 y  3");
    h.trace();
    h.drag(cell_px(2), cell_px(5), cell_px(8), cell_px(6));
    h.wait();
    for (int a = 2; a <= 8; ++a) EXPECT_EQ(chip(h, a, a < 5 ? 5 : 6), 12) << a << ": the line between the two";
    EXPECT_EQ(chip(h, 2, 6), 10);
    EXPECT_EQ(h.row(24).substr(0, 18), "map   0* x  8 y  6") << "the cursor where the drag ended";
    EXPECT_FALSE(cues(h.trace()).empty());
    type(h, "u");
    for (int a = 2; a <= 8; ++a) EXPECT_EQ(chip(h, a, a < 5 ? 5 : 6), 10) << a << ": one step undoes the drag";
    EXPECT_EQ(h.row(24).substr(0, 8), "map   0 ");

    h.click(cell_px(10), cell_px(10), true);  // the fill's 13
    h.wait();
    EXPECT_EQ(h.row(24).substr(31, 7), "pen  13");
    EXPECT_EQ(h.row(24).substr(3, 15), "   0  x  2 y  5") << "the cursor stays";
    h.wheel(-2);  // towards the user: the view down, 3 cells a notch
    h.wait();
    EXPECT_EQ(chip(h, 9, 3), 24) << "the ring's top row, from row 9 to 3";
    h.wheel(-1, true);
    h.wait();
    EXPECT_EQ(chip(h, 6, 3), 24) << "and 3 cells sideways";
    h.wheel(3);
    h.wheel(1, true);
    h.wait();
    EXPECT_EQ(chip(h, 0, 0), 13) << "back at the top left";

    type(h, "k");
    h.click(4 * 16 + 3, 13 * 16 + 3);  // chip 77: column 4, row 13 of the sheet
    h.wait();
    EXPECT_EQ(h.device().visual_page, 0u);
    EXPECT_EQ(h.row(24).substr(31, 7), "pen  77");

    type(h, "t");
    h.click((17 - 1) * 8 + 3, (8 - 1) * 16 + 4);  // text row 8 is entry 3, column 17 its number 1
    type(h, " 5{Enter}");
    EXPECT_EQ(h.row(8), "  [  3]        0       5       0       0");
    type(h, "e");

    type(h, "m");
    EXPECT_NE(h.text().find(utf8(u8"全体図 map0")), std::string::npos);
    h.click(37 * 8 + 3, 25 * 8 + 3);  // cell (37, 25): the view framed around it, as far as the map lets it
    h.wait();
    EXPECT_EQ(chip(h, 0, 0), 10);
    EXPECT_EQ(h.row(24).substr(0, 18), "map   0* x 12 y 19") << "the view from (10, 14), the cursor in its place";
    type(h, "m8888{Enter}");
    EXPECT_EQ(h.row(24).substr(0, 18), "map   0* x 12 y 15") << "the frame moved four rows up";
}

TEST(RunOthers, TheOtherProgramsIgnoreTheMouse) {
    vk_test::WorkDir folder;
    for (const char* program : {"chartab", "vk_menu"}) {
        SCOPED_TRACE(program);
        vk::Harness h(std::string(VK_BIN_DIR "/") + program);
        h.wait();
        const std::string text = h.text(), pixels = h.pixels();
        h.click(100, 100);
        h.drag(10, 10, 300, 200);
        h.wheel(-3);
        h.wait();
        EXPECT_EQ(h.text(), text);
        EXPECT_EQ(h.pixels(), pixels);
        EXPECT_FALSE(vk::mouse_queued(h.device()));
        EXPECT_EQ(h.status(), "waiting");
    }
}

// Esc leaves every prompt with nothing changed; Enter alone at the save
// prompt saves under the map's own number.
TEST_F(Run, EscLeavesEveryPromptAndEnterAloneSavesUnderItsNumber) {
    write_file("map3.dat", read_file(fixtures + "map4.dat"));
    vk::Harness h(VK_BIN_DIR "/mapedit");
    type(h, "l3{Enter}");
    type(h, "{KP6}{KP2}");  // a map that is saved: the questions of unsaved edits come below
    const std::string pixels = h.pixels(), status = h.row(24);
    const char* const leaving[] = {
        "s{Esc}",   "l{Esc}", "c{Esc}", "c{Enter}{Esc}", "w{Esc}", "w{Enter}{Esc}", "w{Enter}{Enter}7{Enter}{Esc}",
        "t {Esc}e", "t{Esc}", "b{Esc}", "v{Esc}",        "k{Esc}", "m6{Esc}"};
    for (const char* keys : leaving) {
        SCOPED_TRACE(keys);
        type(h, keys);
        EXPECT_TRUE(h.pixels() == pixels);
        EXPECT_EQ(h.row(24), status);
        EXPECT_EQ(h.status(), "waiting");
    }
    EXPECT_EQ(read_file("map3.dat"), read_file(fixtures + "map4.dat"));
    // With an unsaved edit, the questions before losing it are left too.
    type(h, " ");
    const std::string edited = h.pixels();
    for (const char* keys : {"l{Esc}", "n{Esc}", "a{Esc}"}) {
        SCOPED_TRACE(keys);
        type(h, keys);
        EXPECT_TRUE(h.pixels() == edited);
        EXPECT_EQ(h.row(24).substr(0, 8), "map   3*");
    }
    type(h, "s{Enter}");
    EXPECT_EQ(h.row(25), utf8(u8"map3.dat に保存しました"));
    EXPECT_NE(read_file("map3.dat"), read_file(fixtures + "map4.dat"));
    EXPECT_FALSE(fs::exists("map0.dat"));
}

// A new map, by its key or by loading a number that has no file; a saved
// one is never replaced by it.
TEST_F(Run, NewMapsTakeANumberWithoutAFile) {
    write_file("map0.dat", read_file(fixtures + "map4.dat"));
    vk::Harness h(VK_BIN_DIR "/mapedit");
    type(h, " n");
    EXPECT_EQ(h.row(25), utf8(u8"変更を保存していません。新しいマップにしますか y/n"));
    type(h, "y");
    EXPECT_EQ(h.row(25), utf8(u8"map1.dat: 新しいマップです"));
    EXPECT_EQ(h.row(24).substr(0, 8), "map   1 ");
    for (int a : {0, 10, 39}) EXPECT_EQ(chip(h, a, a % 23), 10);
    type(h, "l7{Enter}");
    EXPECT_EQ(h.row(25), utf8(u8"map7.dat がありません。この番号で新しいマップにしますか y/n"));
    type(h, "y 6 s{Enter}");
    EXPECT_EQ(h.row(25), utf8(u8"map7.dat に保存しました"));
    EXPECT_EQ(read_file("map0.dat"), read_file(fixtures + "map4.dat"));
    EXPECT_TRUE(read_file("map7.dat").starts_with("12 12 10 10 "));
}

// Characters by name: the chooser lists the roster with its lines, so a
// sort in chartab that renumbers them changes nothing of what is chosen;
// the refresh brings placed characters up to date by name.
TEST_F(Run, CharactersAreChosenAndRefreshedByNameFromTheRoster) {
    vk::Harness h(VK_BIN_DIR "/mapedit");
    type(h, "66c{Enter}");
    EXPECT_EQ(h.row(1).substr(2, 11), "chrpara.dat");
    const std::string lead(13, ' ');
    EXPECT_EQ(h.row(4), lead + utf8(u8"0  勇者"));
    EXPECT_EQ(h.row(6), lead + utf8(u8"1  スライム"));
    EXPECT_EQ(h.row(8), lead + utf8(u8"2  魔王 (読めません)"));
    type(h, "2{Enter}");  // スライム into slot 5 on (2, 0)
    EXPECT_EQ(h.row(25), utf8(u8"[5]スライム を置きました"));
    EXPECT_NE(h.row(24).find(utf8(u8"[ 5]スライム")), std::string::npos) << "the status line names who stands there";
    type(h, "6c{Enter}{Enter}");  // 勇者 into slot 6 on (3, 0)

    // The roster sorted (スライム first now), スライム stronger, 勇者 gone.
    std::vector<std::string> lines;
    std::istringstream in(read_file("chrpara.dat"));
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_GE(lines.size(), 4u);
    kit::data slime{};
    {
        vk::TestScreen screen;
        const kit::RosterCheck c = kit::chr_check(1);
        ASSERT_EQ(c.result, kit::Check::fits);
        slime = c.d;
    }
    slime.hp = 9;
    std::string slime_line = std::string(slime.name);
    for (const int16_t* f : kit::fields(slime)) slime_line += " " + std::to_string(*f);
    slime_line += " " + std::to_string(kit::check_number(slime));
    write_file("chrpara.dat", slime_line + "\n" + lines[3] + "\n");

    h.trace();
    type(h, "f");
    EXPECT_NE(h.text().find(utf8(u8"[ 5] スライム")), std::string::npos);
    EXPECT_NE(h.row(3).find(utf8(u8"0 行目から: hp")), std::string::npos) << h.row(3);
    EXPECT_NE(h.row(4).find(utf8(u8"名簿にいません: そのまま")), std::string::npos) << h.row(4);
    type(h, " ");
    EXPECT_EQ(h.row(25), utf8(u8"人物を新しくしました: 1 人が変わり、1 人はそのまま"));
    type(h, "u");
    type(h, "r");
    type(h, "s{Enter}");
    const std::string saved = read_file("map0.dat");
    EXPECT_NE(saved.find(slime.name + std::string(" 33 1 1 2 0 0 9 ")), std::string::npos)
        << "its hp from the roster, its cell and map kept";
}

// The play folder's RPG data: the sample map with the default cast.
TEST(RunDefaults, TheSampleMapOpensWholeWithItsCharactersFromTheCast) {
    const std::string dir = VK_DATA_DIR "/rpg/";
    vk_test::WorkDir folder;
    for (const char* f : {"c_chip.c16", "palett.plt", "chrpara.dat", "map0.dat"}) {
        ASSERT_TRUE(fs::exists(dir + f)) << f << " is part of the build";
        fs::copy_file(dir + f, f);
    }
    // The map's characters are the cast's lines as the source names them.
    const struct {
        int slot;
        int16_t line;
    } cast[] = {{5, 10}, {6, 11}, {7, 12}, {8, 13}, {9, 0}, {10, 20}, {11, 21}, {12, 23}};
    {
        vk::TestScreen screen;
        std::memset(kit::ch, 0, sizeof kit::ch);
        ASSERT_EQ(me::load_map(0).how, me::Reading::whole);
        int placed = 0;
        for (int s = kit::first_map_slot; s < kit::slot_count; ++s) placed += me::placed(kit::ch[s]);
        EXPECT_EQ(placed, 8);
        for (const auto& c : cast) {
            const kit::RosterCheck line = kit::chr_check(c.line);
            ASSERT_EQ(line.result, kit::Check::fits);
            EXPECT_STREQ(kit::ch[c.slot].name, line.d.name) << "slot " << c.slot;
            EXPECT_EQ(kit::ch[c.slot].chr, line.d.chr);
            EXPECT_EQ(kit::ch[c.slot].mapb, 0);
        }
        int warps = 0;
        for (int e = 0; e < kit::warp_count; ++e) warps += me::marked(e);
        EXPECT_EQ(warps, 2);
    }
    vk::Harness h(VK_BIN_DIR "/mapedit");
    h.wait();
    EXPECT_EQ(h.row(25), utf8(u8"map0.dat です"));
    EXPECT_EQ(cues(h.trace()), no_cue) << "no beep: the bank, the palette and the map are all there";
    h.keys("a");
    h.wait();
    EXPECT_EQ(h.status(), "exited 0");
}

TEST(RunDefaults, WithoutADisplayItEndsWithTheReasonAndStatus1) {
    vk_test::WorkDir folder;
    std::string err;
    EXPECT_EQ(vk_test::run_without_display(VK_BIN_DIR "/mapedit", err), 1);
    EXPECT_NE(err.find("DISPLAY"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists("map0.dat"));
}

}  // namespace
