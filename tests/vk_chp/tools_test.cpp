// The drawing tools, each through its key in the key loop.
#include "tests/vk_chp/vk_chp_test.h"

namespace {

using namespace vk_chp_test;

class ChipTools : public Editor {
protected:
    // Starts with `pic` as chip 0, the current chip.
    void start_with(const Picture& pic) {
        // Only the first record is replaced, so chips 1 to 99 keep their samples. The file has to
        // be written before start(), which would otherwise supply the plain sample bank.
        std::string bank = sample_bank();
        bank.replace(0, record_size, record(pic));
        write_file("veskchip.dat", bank);
        start();
    }
};

const Picture uniform(int colour) {
    return [colour](int, int) { return colour; };
}

TEST_F(ChipTools, PaintKeysAndColourChoice) {
    start_with(uniform(4));
    // The cursor counts from 1, so (3, 2) is the 0-based pixel (2, 1) that each case below checks.
    vk_chp::x = 3;
    vk_chp::y = 2;
    struct Case {
        const char* keys;
        int colour;
    } cases[] = {{" ", 7}, {"0", 1}, {"5", 0}, {"9 ", 8}, {"9999999999 ", 15}, {"7777777777777777777 ", 0}};
    // The drawing colour lives on between runs, so the order counts: it is still 7 after 0 and 5
    // have painted colours 1 and 0, the single 9 makes it 8, ten more stop at 15, and the row of
    // 7s stops at 0.
    for (const Case& k : cases) {
        run(k.keys);
        EXPECT_TRUE(shows([&](int c, int r) { return c == 2 && r == 1 ? k.colour : 4; })) << k.keys;
    }
    // The marker stands under the current colour, two cells to a colour: column 3 for colour 0,
    // column 5 for colour 1. Moving it must blank the old place.
    EXPECT_EQ(cells(3, 20, 2), "▲");
    run("9");
    EXPECT_EQ(cells(3, 20, 2), "  ");
    EXPECT_EQ(cells(5, 20, 2), "▲");
}

TEST_F(ChipTools, FillCheckerAndKnockOut) {
    start_with(sample(0));
    run("*");
    // The 0-based sum c + r has the same parity as the 1-based one, which is larger by 2.
    EXPECT_TRUE(shows([](int c, int r) { return (c + r) % 2 == 1 ? 7 : sample(0)(c, r); }))
        << "checker must paint where the 1-based row plus column is odd";
    // h with 0 fetches the stored chip 0 again, dropping the checker. Then n turns colour 0 into
    // 15 and every other colour into 0, so (0, 0) becomes 15 and (1, 0), colour 1, becomes 0.
    run("h0{Enter}n");
    EXPECT_TRUE(shows([](int c, int r) { return sample(0)(c, r) == 0 ? 15 : 0; }));
    run("n");
    EXPECT_TRUE(shows([](int c, int r) { return sample(0)(c, r) == 0 ? 0 : 15; }))
        << "twice restores a picture of colours 0 and 15 only";
    run("/");
    EXPECT_TRUE(shows(uniform(7)));
}

TEST_F(ChipTools, FloodFill) {
    // The pictures count pixels from 0 but the cursor from 1. On the diagonal wall, (7, 7) and (8,
    // 8) lie on opposite sides and touch only at a corner, so a fill that also took diagonal
    // neighbours would leak through. The last case starts at the other end, so the fill must
    // spread up and left as well.
    struct Case {
        const char* name;
        Picture before;
        int x, y;  // cursor
        Picture after;
    } cases[] = {
        {"on the current colour", sample(0), 8, 1, sample(0)},  // sample(0) has colour 7 at (7, 0)
        {"one-colour chip", uniform(4), 9, 9, uniform(7)},
        {"enclosed pixel", [](int c, int r) { return c == 5 && r == 5 ? 9 : 3; }, 6, 6,
         [](int c, int r) { return c == 5 && r == 5 ? 7 : 3; }},
        // Four neighbours only: a diagonal wall holds.
        {"diagonal wall", [](int c, int r) { return c + r == 15 ? 1 : 0; }, 1, 1,
         [](int c, int r) { return c + r == 15  ? 1
                                   : c + r < 15 ? 7
                                                : 0; }},
        {"from the far corner", [](int c, int r) { return c + r == 15 ? 1 : 0; }, 16, 16,
         [](int c, int r) { return c + r == 15  ? 1
                                   : c + r > 15 ? 7
                                                : 0; }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Each case puts its picture in as chip 0, so chip 0 has to be the current one when the
        // editor starts.
        vk_chp::c_b = 0;
        start_with(k.before);
        vk_chp::x = static_cast<int16_t>(k.x);
        vk_chp::y = static_cast<int16_t>(k.y);
        run("-");
        EXPECT_TRUE(shows(k.after));
    }
}

TEST_F(ChipTools, ShiftsWrapRound) {
    start_with(sample(5));
    const Picture pic = sample(5);
    // After a shift up, row r shows what was in row r + 1. The opposite way uses + 15 rather than
    // - 1, so that row 0 takes row 15 and the index never goes negative.
    struct Case {
        const char* key;
        Picture once;
    } cases[] = {
        {"{Up}", [&](int c, int r) { return pic(c, (r + 1) % 16); }},
        {"{Down}", [&](int c, int r) { return pic(c, (r + 15) % 16); }},
        {"{Left}", [&](int c, int r) { return pic((c + 1) % 16, r); }},
        {"{Right}", [&](int c, int r) { return pic((c + 15) % 16, r); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.key);
        run(k.key);
        EXPECT_TRUE(shows(k.once));
        // One shift is already done, so fifteen more make a full turn of 16 and the next key
        // starts from the same picture.
        std::string fifteen;
        for (int i = 0; i < 15; ++i) fifteen += k.key;
        run(fifteen);
        EXPECT_TRUE(shows(pic)) << "sixteen shifts must restore the picture";
    }
}

TEST_F(ChipTools, ColourSwap) {
    const Picture pic = sample(0);
    // The change goes one way: 3 becomes 9, but pixels that were 9 stay 9. An answer outside 0 to
    // 15, or one that is no number, leaves the picture alone.
    struct Case {
        const char* typed;
        Picture after;
    } cases[] = {
        {"3{Enter}9{Enter}", [&](int c, int r) { return pic(c, r) == 3 ? 9 : pic(c, r); }},
        {"15{Enter}0{Enter}", [&](int c, int r) { return pic(c, r) == 15 ? 0 : pic(c, r); }},
        {"16{Enter}3{Enter}", pic},
        {"3{Enter}16{Enter}", pic},
        {"3{Enter}3{Enter}", pic},
        {"-1{Enter}3{Enter}", pic},
        {"abc{Enter}3{Enter}", pic},
        {"15 0{Enter}", [&](int c, int r) { return pic(c, r) == 15 ? 0 : pic(c, r); }},  // both from one line
        {"3{Enter}{Enter}9{Enter}",
         [&](int c, int r) { return pic(c, r) == 3 ? 9 : pic(c, r); }},  // an empty line is no answer
    };
    start_with(pic);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.typed);
        // The stored chip is fetched first, so that the result of one case does not run into the
        // next.
        run(std::string("h0{Enter}r") + k.typed);
        EXPECT_TRUE(shows(k.after));
        EXPECT_EQ(cells(2, 21, 34), std::string(34, ' '));
    }
}

TEST_F(ChipTools, CopyOutOfRangeStoresTheCurrentChip) {
    for (const char* typed : {"-1", "100", "xyz"}) {
        SCOPED_TRACE(typed);
        start_with(sample(0));
        // The a that ends this run does not drop the edits: the next run stores the filled working
        // copy.
        run("/");
        run(std::string("c") + typed + "{Enter}");
        EXPECT_TRUE(shows(uniform(7)));
        EXPECT_TRUE(overview(0, uniform(7)));
        EXPECT_EQ(cells(2, 21, 15), std::string(15, ' '));
    }
}

TEST_F(ChipTools, CopyIntoAnotherChipMovesTheEdits) {
    start_with(sample(0));
    // The filled picture goes to chip 42 and the working copy falls back to the stored chip 0,
    // which stays current.
    run("/c42{Enter}");
    EXPECT_EQ(vk_chp::c_b, 0);
    EXPECT_TRUE(shows(sample(0)));
    EXPECT_TRUE(overview(42, uniform(7)));
    EXPECT_TRUE(overview(0, sample(0)));
    EXPECT_TRUE(
        same_bytes(read_file("veskchip.dat").substr(42 * record_size, record_size), record(sample(42), 0xA0 + 42 % 16)))
        << "only s writes the file";
    // Now the record at 42 * 134 holds colour 7. Its two tail bytes are left out of the
    // comparison.
    run("s");
    EXPECT_TRUE(same_bytes(read_file("veskchip.dat").substr(42 * record_size, record_size - 2),
                           record(uniform(7)).substr(0, record_size - 2)));
}

TEST_F(ChipTools, TilePreviewShowsTheStoredChip) {
    start_with(sample(0));
    // The tiles are five across and four down, 16 pixels apart, with the first at (288, 304).
    auto tiles_show = [&](const Picture& pic) -> ::testing::AssertionResult {
        for (int i = 0; i < 4; ++i)
            for (int k = 0; k < 5; ++k)
                for (int r = 0; r < 16; ++r)
                    for (int c = 0; c < 16; ++c)
                        if (px(288 + 16 * k + c, 304 + 16 * i + r) != pic(c, r))
                            return ::testing::AssertionFailure()
                                   << "tile " << k << "," << i << " pixel " << c << "," << r;
        return ::testing::AssertionSuccess();
    };
    run("/b");
    EXPECT_TRUE(tiles_show(sample(0))) << "the tiles must show the stored chip, not the edits";
    // s stores the filled working copy, so the same b now draws colour 7.
    run("sb");
    EXPECT_TRUE(tiles_show(uniform(7))) << "new tiles must replace the old ones";
}

}  // namespace
