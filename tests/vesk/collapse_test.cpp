// Falling and closing of columns, the stage clear, the removable count and
// game over.
#include <gtest/gtest.h>

#include "tests/vesk/test_chips.h"
#include "vesk/vesk.h"

namespace {

using vesk_test::board_rows;
using vesk_test::GameScreen;
using vesk_test::set_board;
using vesk_test::text_row;

std::vector<std::string> rows20(std::vector<std::string> rows) {
    rows.resize(20);
    return rows;
}

// Boards of rows 0 to 5 only: what lies below row 5 is the bottom of the
// board, so every case is given as its bottom rows.
std::vector<std::string> bottom(std::vector<std::string> rows) {
    std::vector<std::string> all(20 - rows.size(), "");
    all.insert(all.end(), rows.begin(), rows.end());
    return all;
}

struct CollapseCase {
    const char* name;
    std::vector<std::string> before, after;
};

void PrintTo(const CollapseCase& c, std::ostream* os) { *os << c.name; }

class VeskCollapse : public testing::TestWithParam<CollapseCase> {};

TEST_P(VeskCollapse, PiecesFallAndEmptyColumnsCloseToTheLeft) {
    GameScreen g;
    set_board(bottom(GetParam().before));
    vesk::otiru();
    EXPECT_EQ(board_rows(), rows20(bottom(GetParam().after)));
}

INSTANTIATE_TEST_SUITE_P(
    Boards, VeskCollapse,
    testing::Values(
        // Holes in a column: the pieces above drop, keeping their order.
        CollapseCase{"holes_in_a_column", {"ab", ".c", "d.", ".e", "c.", "ba"}, {"", "", "ab", "dc", "ce", "ba"}},
        CollapseCase{"one_middle_column_closes", {"a.c", "b.d"}, {"ac", "bd"}},
        CollapseCase{"two_neighbouring_columns_close", {"a..de", "b..cd"}, {"ade", "bcd"}},
        CollapseCase{
            "column_19_empties_from_the_border", {"...................a", "a..................b"}, {".a", "ab"}},
        // The leftmost column is never closed, but closings further right still happen.
        CollapseCase{"column_0_stays_empty", {".a.b", ".c.d"}, {".ab", ".cd"}},
        CollapseCase{"a_hole_and_a_closing_at_once", {"ab.a", "a..b", "cd.e"}, {"a.a", "abb", "cde"}}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(VeskCollapse, ShowsThePiecesLeft) {
    GameScreen g;
    vesk::vesk_haiti(0);
    vesk::vesk[4][9] = vesk::vesk[4][10] = 0;
    vesk::otiru();
    EXPECT_EQ(text_row(g.screen.device(), 4), " 残りの駒 =378");
    for (int y = 1; y <= 2; ++y) EXPECT_EQ(vesk::vesk[4][y], 0);
    for (int y = 3; y < 20; ++y) EXPECT_NE(vesk::vesk[4][y], 0);
}

TEST(VeskStageClear, ShowsTheBonusWaitsForAKeyAndDealsANewBoardKeepingTheScore) {
    GameScreen g;
    vesk::c_vesk = 35;
    set_board({});
    vesk::tokuten = 321;
    g.screen.type("x");
    vesk::otiru();
    EXPECT_EQ(vesk::tokuten, 10321);
    // The texts of the clear are gone with the text screen, the side texts are back.
    EXPECT_EQ(text_row(g.screen.device(), 10), "");
    EXPECT_EQ(text_row(g.screen.device(), 12), "");
    EXPECT_EQ(text_row(g.screen.device(), 4), " 残りの駒 =380");
    EXPECT_EQ(text_row(g.screen.device(), 8), " 得点 =10321");
    int pieces = 0;
    for (int x = 0; x < 20; ++x)
        for (int y = 1; y < 20; ++y) pieces += vesk::vesk[x][y] >= 35 && vesk::vesk[x][y] < 40;
    EXPECT_EQ(pieces, 380);
}

TEST(VeskStageClear, TheTextsStandOverTheEmptyBoardUntilAKey) {
    GameScreen g;
    set_board({});
    vesk::vesk_put();
    EXPECT_THROW(vesk::otiru(), vk::OutOfKeys);  // it waits for the key here
    EXPECT_EQ(text_row(g.screen.device(), 10), std::string(35, ' ') + "クリア！！");
    EXPECT_EQ(text_row(g.screen.device(), 12), std::string(30, ' ') + "ボーナス　１００００");
    EXPECT_EQ(text_row(g.screen.device(), 4), " 残りの駒 =  0");
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < 20; ++y) ASSERT_EQ(vesk_test::chip_at(g.screen.device(), x + 10, y + 1), 0);
}

struct CountCase {
    const char* name;
    std::vector<std::string> board;
    int removable;
};

void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }

class VeskRemovable : public testing::TestWithParam<CountCase> {};

TEST_P(VeskRemovable, CountsPiecesWithASameKindNeighbourAtTheirEdges) {
    GameScreen g;
    set_board(GetParam().board);
    vesk::chk_vesk();
    char want[32];
    std::snprintf(want, sizeof want, " 取れる駒　%3d", GetParam().removable);
    EXPECT_EQ(text_row(g.screen.device(), 10), want);
}

INSTANTIATE_TEST_SUITE_P(Boards, VeskRemovable,
                         testing::Values(CountCase{"one_pair_only", {"", "abab", "baba", "ccab"}, 2},
                                         CountCase{"pieces_not_groups", {"", "aab", "cbb", "ccd"}, 8},
                                         // Pairs along the right edge and the bottom row.
                                         CountCase{"edges_of_the_board",
                                                   bottom({"...................a", "...................a", "cc"}), 4}),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(VeskGameOver, ABoardWithoutAGroupShowsGameOverAndAfterAKeyTheTable) {
    GameScreen g;
    set_board({"", "abab", "baba"});
    vesk::tokuten = 0;
    EXPECT_THROW(vesk::chk_vesk(), vk::OutOfKeys);
    EXPECT_EQ(text_row(g.screen.device(), 6), std::string(31, ' ') + "ゲームオーバー");
    EXPECT_EQ(text_row(g.screen.device(), 10), " 取れる駒　  0");

    // One key, then the table and its question; 'y' deals a new game.
    g.screen.type("ky");
    vesk::chk_vesk();
    EXPECT_EQ(text_row(g.screen.device(), 4), " 残りの駒 =380");
    EXPECT_EQ(text_row(g.screen.device(), 6), " 7 or 9     = 駒変え");
    EXPECT_TRUE(std::filesystem::exists(g.dir.path() / "tokuten.dat"));
}

}  // namespace
