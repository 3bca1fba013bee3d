// The group search and the removal step: what goes, in which order it
// vanishes, and how the score counts up under its tone.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "tests/vesk/test_chips.h"
#include "vesk/vesk.h"

namespace {

using vesk_test::board_rows;
using vesk_test::chip_at;
using vesk_test::GameScreen;
using vesk_test::set_board;
using vesk_test::text_row;

struct SearchCase {
    const char* name;
    std::vector<std::string> board;
    int x, y;
    // For a group this is one more than its pieces, for a lone piece 1 and for an empty cell 0. A
    // caller can thus tell a group by a count above 1.
    int p_cnt;
    std::vector<std::string> after;  // the board when the search is done
};

void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

class VeskSearch : public testing::TestWithParam<SearchCase> {};

// The start cell goes with its group, as "pair" shows: both b are gone afterwards. A piece without
// a neighbour of its kind stays.
TEST_P(VeskSearch, CountsVisitsAndClearsTheGroupButNotTheStartCell) {
    const SearchCase& c = GetParam();
    GameScreen g;
    set_board(c.board);
    // The search compares cells with c_pint and adds to p_cnt, so both must be set before each
    // call. For an empty cell c_pint is 0, and the search must not spread over the holes.
    vesk::c_pint = vesk::vesk[c.x][c.y];
    vesk::p_cnt = 0;
    vesk::vk_pint(c.x, c.y);
    EXPECT_EQ(vesk::p_cnt, c.p_cnt);
    std::vector<std::string> want = c.after;
    // board_rows() gives 20 rows without their trailing holes, so the expected rows are written
    // that way and filled up with empty ones.
    want.resize(20);
    EXPECT_EQ(board_rows(), want);
}

// Touching at a corner does not join pieces. The ring has 12 pieces and so counts 13, and the
// right edge case searches along the empty border column.
INSTANTIATE_TEST_SUITE_P(
    Boards, VeskSearch,
    testing::Values(
        SearchCase{"pair", {"", "ab", "cb"}, 1, 2, 3, {"", "a", "c"}},
        SearchCase{"lone_piece", {"", "ab", "ca"}, 1, 1, 1, {"", "ab", "ca"}},
        SearchCase{"empty_cell", {"", "a.a", "aaa"}, 1, 1, 0, {"", "a.a", "aaa"}},
        SearchCase{"corner_contact", {"", "a.a", ".a.", "a.a"}, 1, 2, 1, {"", "a.a", ".a", "a.a"}},
        SearchCase{"ring_round_other_pieces", {"", "cccc", "cabc", "cbac", "cccc"}, 0, 4, 13, {"", "", ".ab", ".ba"}},
        SearchCase{"right_edge_column", {"", "...................d", "...................d"}, 19, 2, 3, {}}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

// The player sees the order in which the pieces vanish: depth first, up,
// right, down, left, the start cell second. Read at each of the search's
// pauses on a virtual-time screen: the one cell that shows the first frame
// then is the piece going.
TEST(VeskSearchOrder, AnimatesUpRightDownLeftWithTheStartCellSecond) {
    vk_test::WorkDir dir;
    dir.write("veskchip.c16", vesk_test::chip_bank());
    vk::ScreenFile file = vk::ScreenFile::create(vk::Driver::harness, true);
    vk::use_screen(file.device());
    int driver = vk::DETECT, mode = 0;
    vk::initgraph(&driver, &mode, "");
    vesk::image_alloc();
    vesk::c_load();
    vesk::c_vesk = 50;
    set_board({"", ".a", "aaa", ".a"});
    vesk::vesk_put();
    const std::vector<std::pair<int, int>> cells = {{1, 1}, {1, 2}, {2, 2}, {1, 3}, {0, 2}};
    vesk::c_pint = 50;
    vesk::p_cnt = 0;

    std::vector<std::vector<std::pair<int, int>>> going;  // the first-frame cells at each pause
    vk::at_each_pause([&] {
        std::vector<std::pair<int, int>> now;
        for (const auto& c : cells)
            if (chip_at(file.device(), c.first + 10, c.second + 1) == 55) now.push_back(c);
        going.push_back(now);
    });
    vesk::vk_pint(1, 2);
    vk::at_each_pause(nullptr);
    std::vector<std::vector<std::pair<int, int>>> want;
    for (const auto& c : cells) want.push_back({c});
    EXPECT_EQ(going, want);
    EXPECT_EQ(vesk::p_cnt, 6);
    for (const auto& c : cells)
        EXPECT_EQ(chip_at(file.device(), c.first + 10, c.second + 1), 60) << "second frame stays";
    vesk::image_free();
}

struct ScoreCase {
    int n;     // pieces in the group
    int base;  // the piece set
};

void PrintTo(const ScoreCase& c, std::ostream* os) { *os << "n" << c.n << " base " << c.base; }

class VeskRemoval : public testing::TestWithParam<ScoreCase> {};

// A column of n pieces from row 1 down (the twentieth beside the bottom),
// removed from its top; a pair elsewhere keeps the game going.
TEST_P(VeskRemoval, AddsNTimesNPlusOneHalfInNPlusOneStepsUnderOneTone) {
    const ScoreCase& c = GetParam();
    GameScreen g;
    vesk::c_vesk = static_cast<int16_t>(c.base);
    std::vector<std::string> rows(20, "");
    for (int y = 1; y <= std::min(c.n, 19); ++y) rows[y] = "a";
    if (c.n == 20) rows[19] = "ab";
    // Row 19 is filled up to 18 cells, whatever it holds already, so that the pair always lands in
    // columns 18 and 19.
    rows[19] += std::string(18 - rows[19].size(), '.') + "cc";
    if (c.n == 20) rows[19][1] = 'a';
    set_board(rows);
    vesk::tokuten = 100;
    // The letter a stands for the first kind of the set, whose value is the base itself. c_vesk
    // has to be set before set_board for that.
    vesk::c_pint = static_cast<int16_t>(c.base);
    g.screen.trace();

    vesk::koma_kesi(0, 1);

    // Five pieces give 15 and make the score 115; twenty give 210 and make it 310.
    EXPECT_EQ(vesk::tokuten, 100 + c.n * (c.n + 1) / 2);
    std::ostringstream want;
    // First comes one pause per piece, then the counting. Three pieces at base 5 give "delay 5"
    // three times, "sound 10" with its 35 ms four times, and a single nosound.
    for (int i = 0; i < c.n; ++i) want << "delay " << c.base << "\n";
    for (int i = 0; i <= c.n; ++i) want << "sound " << 2 * c.base << "\ndelay 35\n";
    want << "nosound\n";
    EXPECT_EQ(g.screen.trace(), want.str());
    char score[32];
    std::snprintf(score, sizeof score, " 得点 =%5d", 100 + c.n * (c.n + 1) / 2);
    EXPECT_EQ(text_row(g.screen.device(), 8), score);
    EXPECT_EQ(board_rows()[19], ".cc") << "column 0 stays empty, the others close up to it";
    EXPECT_EQ(text_row(g.screen.device(), 4), " 残りの駒 =  2");
    EXPECT_EQ(text_row(g.screen.device(), 10), " 取れる駒　  2");
}

INSTANTIATE_TEST_SUITE_P(Groups, VeskRemoval,
                         testing::Values(ScoreCase{2, 20}, ScoreCase{3, 5}, ScoreCase{4, 35}, ScoreCase{5, 50},
                                         ScoreCase{10, 65}, ScoreCase{20, 80}),
                         [](const auto& case_info) {
                             return "n" + std::to_string(case_info.param.n) + "_base" +
                                    std::to_string(case_info.param.base);
                         });

// The cells are a lone piece, a hole inside the board and a cell of the empty row 0.
TEST(VeskRemoval, ALonePieceOrAnEmptyCellChangesNothingButTheRemovableCount) {
    GameScreen g;
    set_board({"", "ab", "cc"});
    for (auto [x, y] : {std::pair{0, 1}, std::pair{5, 5}, std::pair{0, 0}}) {
        vesk::c_pint = vesk::vesk[x][y];
        vesk::tokuten = 7;
        vk::gotoxy(2, 10);
        // Thirteen blanks from column 2 wipe the count text exactly: five full-width characters
        // take ten columns and the number three. The text found below must therefore have been
        // written by this call.
        vk::printf("%13s", "");
        g.screen.trace();
        vesk::koma_kesi(x, y);
        EXPECT_EQ(vesk::tokuten, 7);
        // An empty trace means that there was neither a pause nor a tone.
        EXPECT_EQ(g.screen.trace(), "");
        std::vector<std::string> want = {"", "ab", "cc"};
        want.resize(20);
        EXPECT_EQ(board_rows(), want);
        EXPECT_EQ(text_row(g.screen.device(), 10), " 取れる駒　  2") << x << "," << y;
    }
}

}  // namespace
