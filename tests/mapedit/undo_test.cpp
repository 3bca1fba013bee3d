// Every edit of the editor, each undone and done again, the map's tables
// and the view's picture compared after each step; and the view scrolled a
// cell at a time at each of its edges.
#include <functional>

#include "tests/mapedit/mapedit_test.h"

namespace {

using namespace mapedit_test;
namespace me = mapedit;
namespace kit = rpgkit;

// The edits and the scrolling share this fixture: a cursor set to a cell, a mouse reported by
// cell, and the view's pixels taken as bytes, so that two pictures compare with one ==.
class EveryEdit : public Editor {
protected:
    EveryEdit() { write_file("chrpara.dat", read_file(fixtures + "chrpara.dat")); }
    // Copies whole screen lines, 16 for each row of cells in the view, at the full screen width.
    std::vector<uint8_t> view_picture() const {
        const auto& page = screen.device().page[0];
        return {&page[0][0], &page[0][0] + me::view_h * 16 * vk::screen_width};
    }
    // Sets the cursor straight in the editor's state, then follows and draws at once, so a picture
    // taken next already shows the view where this cell needs it.
    void at(int a, int b) {
        me::cx = static_cast<int16_t>(a);
        me::cy = static_cast<int16_t>(b);
        press("");  // the view follows on the next pass
        me::follow();
        me::gamen();
    }
    // Turns a map cell into a pixel inside it, counted from the view's present corner: with vx at
    // 0, column 4 gives 16 * 4 + 5 = 69.
    void mouse(vk::MouseAct act, uint8_t buttons, int a, int b) {
        me::pass_mouse({act, buttons, 0, 0, static_cast<int16_t>(16 * (a - me::vx) + 5),
                        static_cast<int16_t>(16 * (b - me::vy) + 9)});
    }
};

// The rows run in order on one map, and each edit is left done again at the end, so later rows
// build on earlier ones: the fill's 13 surrounds the rectangle's 14, which the stamp then copies.
TEST_F(EveryEdit, EachIsOneStepUndoneAndDoneAgain) {
    start();
    const struct {
        const char* what;
        std::function<void()> prepare, act;
        std::function<bool()> done;
        bool unseen = false;
    } edits[] = {
        {"paint", [&] { at(2, 2); }, [&] { press(" "); }, [] { return kit::map[2][2] == 12; }},
        {"fill",
         [&] {
             // One press takes the value painted from the first row's 12 to 13; the rectangle's
             // press takes it on to 14.
             press("9");
             at(0, 0);
         },
         [&] { press("-"); }, [] { return kit::map[0][0] == 13 && kit::map[49][49] == 13 && kit::map[2][2] == 12; }},
        {"rectangle",
         [&] {
             press("9");
             at(5, 5);
         },
         [&] {
             // From (5,5), three steps right and two down end at (8,7). Both corners belong to the
             // rectangle, while (9,7) and (8,8) just outside keep 13.
             press(
                 "b666"
                 "22b");
         },
         [] { return kit::map[5][5] == 14 && kit::map[8][7] == 14 && kit::map[9][7] == 13 && kit::map[8][8] == 13; }},
        {"stamp",
         [&] {
             at(5, 5);
             // Copies the two by two cells from (5,5) to (6,6), so the stamp at (20,10) ends at
             // (21,11) and (22,12) stays 13.
             press("v62v");
             at(20, 10);
         },
         [&] { press("p"); },
         [] { return kit::map[20][10] == 14 && kit::map[21][11] == 14 && kit::map[22][12] == 13; }},
        {"place a character", [&] { at(30, 12); },
         [&] {
             screen.feed("{Enter}{Enter}");
             press("c");
         },
         [] { return me::placed(kit::ch[5]) && kit::ch[5].x == 30 && kit::ch[5].y == 12; }},
        {"stamp with its characters",
         [&] {
             // The marked cells hold character 5, and its copy must land in record 6. The next row
             // removes only the original; the refresh needs the copy still at x 33.
             at(30, 12);
             press("v6v");
             at(33, 14);
         },
         [&] { press("P"); },
         [] { return me::standing(33, 14) == 6 && std::strcmp(kit::ch[6].name, kit::ch[5].name) == 0; }},
        {"remove a character", [&] { at(30, 12); }, [&] { press("x"); }, [] { return !me::placed(kit::ch[5]); }},
        {"a list's field", [] {},
         [&] {
             screen.feed(" 42{Enter}e");
             press("t");
         },
         [] { return kit::mono[0][0] == 42; }, true},
        {"a warp point from the cursor's cell", [&] { at(7, 3); },
         [&] {
             screen.feed("{Enter}1{Enter}2{Enter}-3{Enter}");
             press("w");
         },
         [] {
             // The -3 is kept as an unsigned 16-bit number, 65536 - 3 = 65533.
             return kit::warp[0][0] == 7 && kit::warp[0][1] == 3 && kit::warp[0][4] == 65533 && me::warp_on(7, 3) == 0;
         }},
        {"refresh from the roster", [] { kit::ch[6].hp = 1; },
         [&] {
             // The hp of 1 was set before the tables were taken, so undo must bring it back, while
             // x must outlast the refresh.
             screen.feed(" ");
             press("f");
         },
         [] { return kit::ch[6].hp == 30 && kit::ch[6].x == 33; }, true},
        {"the mouse's drag", [&] { at(0, 20); },
         [&] {
             mouse(vk::MouseAct::press, vk::mouse_left, 1, 20);
             mouse(vk::MouseAct::drag, vk::mouse_left, 4, 21);
             mouse(vk::MouseAct::drag, vk::mouse_left, 6, 20);
             mouse(vk::MouseAct::release, vk::mouse_left, 6, 20);
         },
         [] {
             // No event names (3,21) or (5,20): they lie between the reported cells and must be
             // filled in.
             return kit::map[1][20] == 14 && kit::map[3][21] == 14 && kit::map[5][20] == 14 && kit::map[6][20] == 14;
         }},
    };
    for (const auto& e : edits) {
        SCOPED_TRACE(e.what);
        e.prepare();
        // Taken after prepare, so that only the edit itself counts as the step to undo.
        const me::chizu before = me::take();
        const std::vector<uint8_t> shown_before = view_picture();
        e.act();
        // Ends the whole test on failure, since the rows after it rely on this edit.
        ASSERT_TRUE(e.done()) << "the edit was made";
        const me::chizu after = me::take();
        const std::vector<uint8_t> shown_after = view_picture();
        // A list's number and a record's fields are not drawn on the view.
        if (!e.unseen) {
            EXPECT_NE(shown_after, shown_before) << "and is seen";
        }
        // One key press must take back every cell the edit changed.
        press("u");
        EXPECT_EQ(me::first_difference(me::take(), before), -1) << "undone whole in one step";
        EXPECT_EQ(view_picture(), shown_before);
        press("r");
        EXPECT_EQ(me::first_difference(me::take(), after), -1) << "done again";
        EXPECT_EQ(view_picture(), shown_after);
    }
}

// Distinct cells, so that any cell drawn in the wrong place shows.
TEST_F(EveryEdit, TheViewScrollsACellAtATimeAtEachEdge) {
    // Neighbours differ by 7 across and 11 down, modulo 256, so a picture one cell off along
    // either axis is caught.
    for (int a = 0; a < me::map_size; ++a)
        for (int b = 0; b < me::map_size; ++b) kit::map[a][b] = static_cast<int16_t>((7 * a + 11 * b) % 256);
    kit::m_save(0);
    start();
    auto shows = [&]() -> ::testing::AssertionResult {
        for (int gx = 0; gx < me::view_w; ++gx)
            for (int gy = 0; gy < me::view_h; ++gy)
                if (chip(gx, gy) != kit::map[me::vx + gx][me::vy + gy])
                    return ::testing::AssertionFailure() << "cell " << gx << ", " << gy << " of the view";
        // A cell is two text columns wide, and find must give 0: the frame begins exactly at the
        // cursor's cell.
        const std::string r = row(me::cy - me::vy + 1);
        if (r.substr(2 * (me::cx - me::vx)).find(utf8(u8"□")) != 0) return ::testing::AssertionFailure() << "the frame";
        return ::testing::AssertionSuccess();
    };
    // The references follow the live cursor and view. Right and down come first, to leave left and
    // up the whole map to cross back.
    const struct {
        char key;
        int16_t& moves;  // the cursor's
        int16_t& view;
        int last_view_start;
    } ways[] = {{'6', me::cx, me::vx, me::map_size - me::view_w},
                {'2', me::cy, me::vy, me::map_size - me::view_h},
                {'4', me::cx, me::vx, 0},
                {'8', me::cy, me::vy, 0}};
    for (const auto& w : ways) {
        const bool forward = w.key == '6' || w.key == '2';
        const int size = w.key == '6' || w.key == '4' ? me::view_w : me::view_h;
        for (int step = 0; step < me::map_size - 1; ++step) {
            const int view_was = w.view;
            press(std::string(1, w.key));
            SCOPED_TRACE(testing::Message() << w.key << " to " << w.moves);
            // Going forward, the view moves only once the cursor passes its last cell; going back,
            // only once the cursor is before its first. With a size of 20, cursor 20 wants start
            // 1.
            const int want =
                forward ? std::max(view_was, w.moves - size + 1) : std::min(view_was, static_cast<int>(w.moves));
            ASSERT_EQ(w.view, want);
            ASSERT_LE(w.view - view_was, 1) << "a cell at a time";
            ASSERT_TRUE(shows());
        }
        EXPECT_EQ(w.view, w.last_view_start);
    }
}

}  // namespace
