// The editor in-process: the view and its status line, painting and
// filling, many steps back and on, and placing characters from the roster.
#include "tests/mapedit/mapedit_test.h"

namespace {

using namespace mapedit_test;
namespace me = mapedit;
namespace kit = rpgkit;

using MapEditor = Editor;

// The folder holds no map0.dat, so start() makes a new map. The cells looked at are the first, a
// middle and the last column (39) and row (22) of the view.
TEST_F(MapEditor, ANewMapIsPlainCellsWithTheCursorAndTheStatusUnderIt) {
    start();
    for (int gx : {0, 17, 39})
        for (int gy : {0, 11, 22}) EXPECT_EQ(chip(gx, gy), me::plain_cell) << gx << ", " << gy;
    // A cell is two text columns wide and text rows count from 1, so cell (0, 0) is the start of
    // row(1). The frame is three bytes in UTF-8.
    EXPECT_EQ(row(1).substr(0, 3), utf8(u8"□"));
    EXPECT_EQ(row(24).substr(0, 38), "map   0  x  0 y  0 cell  10    pen  12");
    // Cell row 23 is text row 24, the status line. Cell 14 covers offsets 28 and 29, the blanks
    // left after "cell  10", and cell 19 covers offsets 38 and 39, right after the pen's number.
    EXPECT_EQ(chip(14, 23), 10) << "the cell's picture";
    EXPECT_EQ(chip(19, 23), 12) << "the pen's picture";
    EXPECT_EQ(row(25), utf8(u8"map0.dat がないので新しいマップです"));
    press("6662");
    EXPECT_EQ(row(1), "");
    EXPECT_EQ(row(2), utf8(u8"      □"));
    EXPECT_EQ(row(24).substr(0, 38), "map   0  x  3 y  1 cell  10    pen  12");
    EXPECT_TRUE(row(25).starts_with(utf8(u8"SPC塗 "))) << "the hints are back";
}

TEST_F(MapEditor, TheViewFollowsTheCursorAndTheCursorKeysTurnAScreen) {
    // Neighbouring cells hold different chips, 1 apart along a row and 3 apart down a column, so a
    // view one cell off does not match.
    for (int a = 0; a < me::map_size; ++a)
        for (int b = 0; b < me::map_size; ++b) kit::map[a][b] = static_cast<int16_t>(100 + (a + 3 * b) % 150);
    kit::m_save(0);
    start();
    auto shows = [&](int x0, int y0) {
        for (int gx = 0; gx < me::view_w; ++gx)
            for (int gy = 0; gy < me::view_h; ++gy)
                if (chip(gx, gy) != kit::map[x0 + gx][y0 + gy])
                    return ::testing::AssertionFailure() << "cell " << gx << ", " << gy;
        return ::testing::AssertionSuccess();
    };
    EXPECT_TRUE(shows(0, 0));
    // 39 steps put the cursor on column 39, the last one seen from 0. Two more reach 41, and the
    // view moves just enough to hold it: 41 - 39 = 2.
    press(std::string(39, '6'));
    EXPECT_TRUE(shows(0, 0)) << "the cursor in the last column";
    press("66");
    EXPECT_TRUE(shows(2, 0));
    EXPECT_EQ(row(1).substr(78), utf8(u8"□"));
    // 20 steps from 41 would reach 61, but the cursor stops at 49 and the view at 49 - 39 = 10.
    press(std::string(20, '6'));
    EXPECT_TRUE(shows(10, 0)) << "the map's last column";
    EXPECT_EQ(me::cx, 49);
    // A screen is 23 rows. Down takes cursor and view from 0 to 23; the next two stop the cursor
    // at 49 and the view at 50 - 23 = 27. Up then takes 23 from both, giving 26 and 4.
    press("{Down}");
    EXPECT_TRUE(shows(10, 23));
    EXPECT_EQ(me::cy, 23);
    press("{Down}{Down}");
    EXPECT_TRUE(shows(10, 27));
    EXPECT_EQ(me::cy, 49);
    press("{Up}");
    EXPECT_TRUE(shows(10, 4));
    EXPECT_EQ(me::cy, 26);
}

// The fill takes the cells that touch edge to edge, over the whole map and
// not through a corner: walls along column 45 and row 40, a gap in the
// column at row 20 (off the view), and the cell where they cross left open,
// touching the area only by its corners.
TEST_F(MapEditor, FillTakesTheAreaEdgeToEdgeOverTheWholeMap) {
    for (int a = 0; a < me::map_size; ++a)
        for (int b = 0; b < me::map_size; ++b) kit::map[a][b] = a == 45 || b == 40 ? 24 : 10;
    kit::map[45][20] = 10;
    kit::map[45][40] = 10;
    kit::m_save(0);
    start();
    // 9 turns the pen from 12 to 13, and - fills from the cursor at (0, 0).
    press("9-");
    for (int a = 0; a < me::map_size; ++a)
        for (int b = 0; b < me::map_size; ++b) {
            const bool wall = (a == 45 || b == 40) && !(a == 45 && (b == 20 || b == 40));
            // Row 40 shuts off everything below it, so the filled cells are those above it on both
            // sides of column 45, and the gap at (45, 20) they join through.
            const bool filled = b < 40 && (a != 45 || b == 20);
            ASSERT_EQ(kit::map[a][b], wall ? 24 : filled ? 13 : 10) << a << ", " << b;
        }
    EXPECT_EQ(chip(5, 5), 13) << "drawn";
    EXPECT_EQ(row(24).substr(0, 8), "map   0*");
    EXPECT_EQ(cues(screen.trace()), edit_cue);
}

TEST_F(MapEditor, UndoGoesBackManyStepsToWhereEachWasMadeAndRedoComesOn) {
    start();
    press(" 6 96-");  // paint (0, 0) and (1, 0) with 12, then fill the rest with 13
    ASSERT_EQ(kit::map[30][30], 13);
    press(" ");  // (2, 0) already 13: no step
    const struct {
        const char* key;
        int16_t at_0, at_1, at_30, cx;
        const std::vector<int>& cue;
        const char8_t* says;  // the hints when null
    } steps[] = {
        {"u", 12, 12, 10, 2, edit_cue, nullptr},  // the fill
        {"u", 12, 10, 10, 1, edit_cue, nullptr},
        {"u", 10, 10, 10, 0, edit_cue, nullptr},
        {"u", 10, 10, 10, 0, error_cue, u8"もう戻せません"},
        {"r", 12, 10, 10, 0, edit_cue, nullptr},
        {"r", 12, 12, 10, 1, edit_cue, nullptr},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::Message() << s.key << " to x " << s.cx);
        // Reading the trace empties it, so the cues compared below are this key's alone.
        screen.trace();
        press(s.key);
        EXPECT_EQ(kit::map[0][0], s.at_0);
        EXPECT_EQ(kit::map[1][0], s.at_1);
        EXPECT_EQ(kit::map[30][30], s.at_30);
        EXPECT_EQ(me::cx, s.cx);
        EXPECT_EQ(chip(0, 0), s.at_0) << "drawn";
        EXPECT_EQ(cues(screen.trace()), s.cue);
        if (s.says) EXPECT_EQ(row(25), utf8(s.says));
        else EXPECT_TRUE(row(25).starts_with(utf8(u8"SPC塗 "))) << row(25);
    }
    // The cursor is at 1 after the last redo, so this paints (3, 0). The fill was still waiting to
    // be redone, and (30, 30) staying 10 shows that it is dropped.
    press("66 ");  // a new edit: what was undone cannot come back
    screen.trace();
    press("r");
    EXPECT_EQ(cues(screen.trace()), error_cue);
    EXPECT_EQ(row(25), utf8(u8"やり直すものがありません"));
    EXPECT_EQ(kit::map[30][30], 10);
    press("u");
    EXPECT_EQ(kit::map[3][0], 10);
    EXPECT_EQ(row(24).substr(0, 8), "map   0*");
    // The two paints redone above are still in the map after the first undo, which is why the star
    // stays until these two.
    press("uu");
    EXPECT_EQ(row(24).substr(0, 8), "map   0 ") << "back where it was saved: nothing to save";
}

TEST_F(MapEditor, AThousandStepsCanBeUndone) {
    start();
    // One paint more than the history holds. The pen alternates between 13 and 12, because
    // painting the chip a cell already has makes no step.
    for (int n = 0; n <= me::history_size; ++n) press(n % 2 ? "7 " : "9 ");
    int undone = 0;
    // The bound lets one undo too many through, so a history that never refuses ends the loop and
    // fails the count instead of running on.
    for (; undone <= me::history_size; ++undone) {
        screen.trace();
        press("u");
        if (cues(screen.trace()) == error_cue) break;
    }
    EXPECT_EQ(undone, me::history_size);
    EXPECT_EQ(kit::map[0][0], 13) << "the first paint is kept, its step forgotten";
}

TEST_F(MapEditor, PlacesARosterLineAtTheCursorAndRemovesItAgain) {
    write_file("chrpara.dat", read_file(fixtures + "chrpara.dat"));
    // Slot 9 holds someone else, with things in `get`.
    me::put(me::empty_map());
    std::strcpy(kit::ch[9].name, "old");
    kit::ch[9].chr = 150;
    kit::ch[9].x = 30;
    kit::ch[9].y = 5;
    kit::ch[9].get[3] = 7;
    kit::m_save(0);
    start();
    EXPECT_EQ(chip(30, 5), 151);
    press("6662");
    // The answers are queued before c is pressed, since the prompts read them within that one
    // pass.
    screen.feed("7{Enter}{Enter}");  // slot 7, the roster's first line
    press("c");
    const kit::data& d = kit::ch[7];
    EXPECT_EQ(vk::sjis::to_utf8(d.name), utf8(u8"勇者"));
    // The cell comes from the cursor and mapb from the map being edited.
    EXPECT_EQ((std::vector<int>{d.chr, d.saiz, d.x, d.y, d.mapb, d.hmax, d.gl}),
              (std::vector<int>{100, 2, 3, 1, 0, 30, 100}));
    EXPECT_EQ(chip(3, 1), 101) << "the lower chip on its cell";
    EXPECT_EQ(chip(3, 0), 100) << "the upper chip on the cell above";
    EXPECT_EQ(row(24).substr(41), utf8(u8"[ 7]勇者"));
    EXPECT_EQ(row(25), utf8(u8"[7]勇者 を置きました"));

    // A slot in use is refused, naming who is there and the free slot.
    screen.trace();
    screen.feed("9{Enter}");
    press("6c");
    EXPECT_EQ(row(25), utf8(u8"スロット 9 には old (30,5) がいます: 空きは 5"));
    EXPECT_EQ(cues(screen.trace()), error_cue);
    EXPECT_EQ(chip(30, 5), 151) << "the one slot 9 holds stays";
    EXPECT_EQ(kit::ch[9].get[3], 7);
    EXPECT_EQ(row(24).substr(0, 8), "map   0*") << "only the first placing changed the map";

    screen.feed("{Enter}2{Enter}");  // the free slot offered, the roster's second line
    press("c");                      // a one-cell character: its chip alone on its cell
    EXPECT_EQ(vk::sjis::to_utf8(kit::ch[5].name), utf8(u8"スライム"));
    EXPECT_EQ(chip(4, 1), 33);
    EXPECT_EQ(chip(4, 0), 10);
    screen.trace();
    // No answers are queued here: a taken cell is refused before any prompt. Slot 6, the next free
    // one, stays empty.
    press("c");
    EXPECT_EQ(row(25), utf8(u8"ここには [5]スライム がいます"));
    EXPECT_EQ(cues(screen.trace()), error_cue);
    EXPECT_FALSE(me::placed(kit::ch[6]));

    // 4 goes back to (3, 1). Removing the character uncovers the map's own chip on both cells it
    // was drawn over.
    press("4x");
    EXPECT_FALSE(me::placed(kit::ch[7]));
    EXPECT_EQ(chip(3, 1), 10);
    EXPECT_EQ(chip(3, 0), 10);
    EXPECT_EQ(row(25), utf8(u8"[7]勇者 を除きました"));
    press("u");
    EXPECT_EQ(chip(3, 0), 100);
    EXPECT_TRUE(me::placed(kit::ch[7]));
}

}  // namespace

namespace {

using namespace mapedit_test;
namespace me = mapedit;
namespace kit = rpgkit;

TEST_F(Editor, TheStatusLineShowsTheCellsChipAndWhereAWarpLeads) {
    me::put(me::empty_map());
    kit::map[4][2] = 77;
    // The first two numbers are the cell the warp stands on, the other three what the status line
    // shows after the arrow. 65535 is shown as a signed 16-bit number: 65535 - 65536 = -1.
    const uint16_t leads[5] = {4, 2, 1, 24, 65535};
    std::copy(leads, leads + 5, kit::warp[3]);
    kit::m_save(0);
    start();
    press("666622");
    EXPECT_EQ(row(24).substr(0, 27), "map   0  x  4 y  2 cell  77");
    EXPECT_EQ(chip(14, 23), 77) << "the cell's chip as a picture beside its number";
    EXPECT_NE(row(24).find(utf8(u8"ワープ3→1 24 -1")), std::string::npos) << row(24);
    press("6");
    EXPECT_EQ(chip(14, 23), 10);
    EXPECT_EQ(row(24).find(utf8(u8"ワープ")), std::string::npos);
}

}  // namespace
