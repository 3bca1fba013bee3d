// The whole program under the headless driver, with a fixed seed: the deal,
// the cursor and its blink, the piece sets, keys thrown away, and the ends.
#include <gtest/gtest.h>

#include <unistd.h>

#include <set>

#include "platform/harness/harness.h"
#include "tests/support/wait.h"
#include "tests/vesk/test_chips.h"
#include "vesk/vesk.h"

namespace {

using vesk_test::chip_at;
using vesk_test::cursor_at;
using vesk_test::text_row;

// The game in a scratch folder holding the test chip bank.
struct Game {
    explicit Game(unsigned seed, bool with_chips = true) {
        if (with_chips) dir.write("veskchip.c16", vesk_test::chip_bank());
        h.emplace(std::string(VK_BIN_DIR) + "/vesk", std::vector<std::string>{}, vk::RunOptions{.seed = seed});
        h->wait();
    }
    void keys(std::string_view text) {
        h->keys(text);
        h->wait();
    }
    const vk::Device& d() const { return h->device(); }
    std::string row(int n) const { return text_row(d(), n); }
    // The cursor's board cell, and its shape (1 or 2).
    std::tuple<int, int, int> cursor() const {
        for (int x = 0; x < 20; ++x)
            for (int y = 0; y < 20; ++y)
                if (int shape = cursor_at(d(), x + 10, y + 1)) return {x, y, shape};
        return {-1, -1, 0};
    }
    std::set<int> values() const {
        std::set<int> v;
        for (int x = 0; x < 20; ++x)
            for (int y = 0; y < 20; ++y) v.insert(chip_at(d(), x + 10, y + 1));
        return v;
    }
    vk_test::WorkDir dir;
    std::optional<vk::Harness> h;
};

// The board a seed deals, worked out on a screen of the test's own.
std::vector<std::string> dealt(unsigned seed) {
    vk::TestScreen screen;
    vesk::c_vesk = 20;
    vesk::tokuten = 0;
    vesk::srand(seed);
    vesk::vesk_haiti(0);
    return vesk_test::board_rows();
}

// A seed whose board has a group under the starting cursor cell (10, 10).
unsigned seed_with_group_at_start() {
    for (unsigned seed = 1;; ++seed) {
        const auto rows = dealt(seed);
        const char c = rows[10][10];
        if (rows[9][10] == c || rows[11][10] == c || rows[10][9] == c || rows[10][11] == c) return seed;
    }
}

TEST(VeskGame, StartsWithTheSeededDealTheSideTextsAndNoCursorYet) {
    Game g(5);
    const auto rows = dealt(5);
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < 20; ++y) {
            const int shown = chip_at(g.d(), x + 10, y + 1);
            ASSERT_EQ(shown == 0 ? '.' : static_cast<char>('a' + shown - 20),
                      x < static_cast<int>(rows[y].size()) ? rows[y][x] : '.')
                << "cell " << x << "," << y;
        }
    EXPECT_EQ(g.row(4), " 残りの駒 =380");
    EXPECT_EQ(g.row(10).substr(0, 11), " 取れる駒　");
    EXPECT_EQ(g.row(8), " 得点 =    0");
    EXPECT_EQ(std::get<2>(g.cursor()), 0) << "the first active pass draws it";
}

TEST(VeskGame, TheCursorStopsAtEveryEdgeAndMayStandOnRow0) {
    Game g(5);
    g.keys("x");
    EXPECT_EQ(g.cursor(), std::make_tuple(10, 10, 1));
    g.keys("88888888888");
    EXPECT_EQ(g.cursor(), std::make_tuple(10, 0, 2));
    g.keys("44444444444");
    EXPECT_EQ(g.cursor(), std::make_tuple(0, 0, 1));
    g.keys("6666666666666666666666");
    EXPECT_EQ(g.cursor(), std::make_tuple(19, 0, 1));
    g.keys("2222222222222222222222");
    EXPECT_EQ(g.cursor(), std::make_tuple(19, 19, 1));
    g.keys("{Up}{Left}");  // the arrow keys only blink the cursor
    EXPECT_EQ(g.cursor(), std::make_tuple(19, 19, 1));
}

// 250 idle polls of about a millisecond each, then one blink pass.
TEST(VeskGame, AnIdleCursorChangesShapeEvery251Polls) {
    Game g(5);
    g.keys("x");
    EXPECT_EQ(std::get<2>(g.cursor()), 1);
    g.h->idle(250);
    EXPECT_EQ(std::get<2>(g.cursor()), 1);
    g.h->idle(1);
    EXPECT_EQ(std::get<2>(g.cursor()), 2);
    g.h->idle(250);
    EXPECT_EQ(std::get<2>(g.cursor()), 2);
    g.h->idle(1);
    EXPECT_EQ(std::get<2>(g.cursor()), 1);
}

// Keys never queue up behind a key's pass: those that came while it ran are
// thrown away, a set change's redraw as much as a cursor step.
TEST(VeskGame, KeysQueuedBehindAKeyAreThrownAway) {
    struct Case {
        const char* keys;
        int y;     // the cursor's row after the pass
        int chip;  // what the start cell shows: the set's base moved by 15 or not
    };
    for (const Case c : {Case{"9888", 10, 15}, Case{"2888", 11, 0}}) {
        Game g(5);
        g.keys("x");
        const int before = chip_at(g.d(), 20, 6);
        g.h->burst(c.keys);
        g.h->wait();
        EXPECT_EQ(std::get<1>(g.cursor()), c.y) << c.keys;
        EXPECT_EQ(chip_at(g.d(), 20, 6), before + c.chip) << c.keys;
    }
}

// Under virtual time a key is handed over only where the program polls, so
// it lands on a pass's edge: as the blink pass begins, it waits for the next.
TEST(VeskGame, AKeyArrivingAsABlinkPassBeginsIsReadByTheNextPass) {
    for (int idle : {249, 250}) {
        Game g(5);
        g.keys("x");
        g.h->idle(idle);
        g.h->burst("8");
        g.h->wait();
        EXPECT_EQ(std::get<1>(g.cursor()), 9) << "after " << idle << " idle polls";
    }
}

// On the real clock, a key typed after the previous one was acted on is
// never lost, wherever in the idle cursor's blink it lands. The paces step
// through the blink pass that comes about 280 ms after a key; under load the
// landing points shift, and the outcome must not.
TEST(VeskGame, KeysTypedAtAnyPaceOnTheRealClockAreAllActedOn) {
    vk_test::WorkDir dir;
    dir.write("veskchip.c16", vesk_test::chip_bank());
    vk::Harness h(std::string(VK_BIN_DIR) + "/vesk", {}, vk::RunOptions{.seed = 5, .real_time = true});
    const std::string keys = "x2222222224444444444";  // from (10, 10) to (0, 19), no edge reached early
    int pace_ms = 100;
    for (char k : keys) {
        h.keys(std::string(1, k));                        // given once the previous key's pass is over
        usleep(static_cast<useconds_t>(pace_ms) * 1000);  // the pace under test, not a wait for the program
        pace_ms = pace_ms < 250 ? 250 : pace_ms + 5;
    }
    h.wait();
    // A blink pass redraws the cell before it lays the cursor: look until it lies.
    std::pair<int, int> at{-1, -1};
    EXPECT_TRUE(vk_test::eventually([&] {
        for (int x = 0; x < 20; ++x)
            for (int y = 0; y < 20; ++y)
                if (cursor_at(h.device(), x + 10, y + 1)) at = {x, y};
        return at.first >= 0;
    }));
    EXPECT_EQ(at, std::make_pair(0, 19));
}

TEST(VeskGame, SevenAndNineStepThroughTheSixSetsAndStopAtTheEnds) {
    Game g(5);
    const std::set<int> start = g.values();
    auto shifted = [&](int base) {
        std::set<int> v;
        for (int c : start) v.insert(c == 0 ? 0 : c - 20 + base);
        return v;
    };
    g.keys("7");
    EXPECT_EQ(g.values(), shifted(5));
    g.keys("7");
    EXPECT_EQ(g.values(), shifted(5));
    g.keys("9999");
    EXPECT_EQ(g.values(), shifted(65));
    g.keys("99");
    EXPECT_EQ(g.values(), shifted(80));
    g.keys("7777");
    EXPECT_EQ(g.values(), start);
}

TEST(VeskGame, KeysTypedWhileAGroupVanishesAreThrownAway) {
    const unsigned seed = seed_with_group_at_start();
    {
        Game g(seed);
        g.keys("x");
        g.h->trace();
        g.h->burst("5888");
        g.h->wait();
        EXPECT_EQ(std::get<1>(g.cursor()), 10) << "the 8s came during the removal";
        EXPECT_NE(g.row(8), " 得点 =    0");
        EXPECT_NE(g.h->trace().find("sound 40\ndelay 35\n"), std::string::npos);
    }
    Game g(seed);
    g.keys("x5888");
    EXPECT_EQ(std::get<1>(g.cursor()), 7) << "typed one at a time, each is read";
}

TEST(VeskGame, EEndsWithoutTheTableAndLeavesTheSideTexts) {
    Game g(5);
    g.keys("x6E");
    g.h->wait();
    EXPECT_EQ(g.h->status(), "exited 0");
    EXPECT_EQ(g.row(4), " 残りの駒 =380");
    EXPECT_EQ(g.row(5), " 5 or Space = 駒消し");
    EXPECT_EQ(g.row(15), "   E  = 終了する");
    EXPECT_EQ(g.row(2), "");
    EXPECT_FALSE(std::filesystem::exists(g.dir.path() / "tokuten.dat"));
    EXPECT_EQ(g.d().page[0][160][320], 0) << "the graphics screen is cleared";
}

TEST(VeskGame, CGivesUpToTheTableYPlaysAgainAndNEnds) {
    Game g(5);
    g.keys("xc");
    EXPECT_EQ(g.row(4), std::string(24, ' ') + " 1. No_Name              0");
    EXPECT_EQ(g.row(22), std::string(24, ' ') + "もう一度プレイしますか　ｙ／ｎ");
    g.keys("qy");
    EXPECT_EQ(g.row(4), " 残りの駒 =380");
    EXPECT_EQ(g.row(10), "") << "the removable count waits for the next removal key";
    EXPECT_NE(std::get<2>(g.cursor()), 0);
    g.keys("C");
    g.keys("N");
    g.h->wait();
    EXPECT_EQ(g.h->status(), "exited 0");
    EXPECT_EQ(g.h->text().find_first_not_of('\n'), std::string::npos) << "the text screen is cleared";
    EXPECT_EQ(g.dir.read("tokuten.dat"), [] {
        std::string s;
        for (int i = 0; i < 10; ++i) s += "0 No_Name\r\n";
        return s;
    }());
}

TEST(VeskGame, WithoutItsChipFileItRingsTwiceSaysSoAndEndsOnAKeyWithStatus1) {
    Game g(5, false);
    EXPECT_EQ(g.h->status(), "waiting");
    EXPECT_EQ(g.h->trace(), "beep\nbeep\n");
    g.h->keys("x");
    g.h->wait();
    EXPECT_EQ(g.h->status(), "exited 1");
}

}  // namespace
