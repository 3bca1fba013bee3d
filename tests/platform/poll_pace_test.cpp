// The pace of empty key polls, on a clock of the test's own: the game's
// blink keeps its pace with one wait a blink, a loop that does nothing
// waits for its key, and a key teaches no false cycle.
#include "platform/poll_pace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace vk {
namespace {

constexpr uint64_t ms = 1'000'000;

// A polling loop on a simulated clock: a poll that answers at once takes
// no time, one told to wait returns at its deadline.
struct Loop {
    PollPace pace;
    uint64_t now = 1000 * ms;
    uint64_t doings = 0;
    int waits = 0, foretold = 0;  // waits, and those that end where a doing is foretold
    // Whether it waited.
    bool poll() {
        const uint64_t deadline = pace.empty_poll(now, doings);
        if (!deadline) return false;
        now = std::max(now, deadline);
        ++waits;
        foretold += pace.foretold() ? 1 : 0;
        return true;
    }
    // The game's blink pass: it draws, then pauses 30 ms.
    void pass() {
        ++doings;
        now += 30 * ms;
    }
};

// The game's loop: 251 empty polls, then a blink pass, over and over.
// Returns the times of the passes; `waited_at` gets the polls that waited.
std::vector<uint64_t> blink(Loop& g, int blinks, std::vector<int>* waited_at = nullptr) {
    std::vector<uint64_t> at;
    for (int b = 0; b < blinks; ++b) {
        for (int p = 0; p < 251; ++p)
            if (g.poll() && waited_at) waited_at->push_back(p);
        at.push_back(g.now);
        g.pass();
    }
    return at;
}

TEST(PollPace, TheBlinkKeepsItsPaceWithOneWaitABlinkOnceItsCycleIsKnown) {
    Loop g;
    g.pass();  // the board is drawn before the first poll
    blink(g, 1);
    EXPECT_GE(g.waits, 12) << "the first blink, still unforetold, pays in short blocks";
    EXPECT_EQ(g.foretold, 0);
    g.waits = 0;
    std::vector<int> waited_at;
    const auto later = blink(g, 10, &waited_at);
    EXPECT_EQ(g.waits, 10) << "one wait for each blink";
    EXPECT_EQ(g.foretold, 10) << "each ends where the blink falls due";
    // At the cycle's first poll: a key typed during the wait is read at once,
    // not left behind a blink pass.
    EXPECT_EQ(waited_at, std::vector<int>(10, 0));
    for (std::size_t i = 1; i < later.size(); ++i)
        EXPECT_EQ(later[i] - later[i - 1], 281 * ms) << "blink " << i << ": 251 polls and the pass's pause";
}

// Nothing foretold, the passing of time changes nothing it shows: after a
// second of polls, the loop sleeps until its key. Its next doing starts the
// count again; having moved only on keys, it pays that second in one wait.
TEST(PollPace, ALoopThatDoesNothingWaitsForItsKeyAfterASecond) {
    Loop g;
    for (int round = 0; round < 3; ++round) {
        g.waits = 0;
        const uint64_t start = g.now;
        for (int p = 0; p < 1000; ++p) g.poll();
        if (round == 0) EXPECT_NEAR(g.waits, 50, 1) << "the first second in blocks of 20 ms";
        else EXPECT_EQ(g.waits, 1) << round << ": a key's second in one wait";
        EXPECT_EQ(g.now - start, 1000 * ms) << round << ": a millisecond a poll";
        EXPECT_EQ(g.pace.empty_poll(g.now, g.doings), PollPace::until_key) << round;
        g.now += 5000 * ms;  // the key comes
        g.pace.key(g.now);
        ++g.doings;  // and is acted on
    }
}

// A loop thought to move only on keys that does something after a while of
// polls keeps time after all: its next second is paid as a loop's that
// keeps time (its cycle foretold, the rest in short blocks), not in one wait.
TEST(PollPace, AQuietLoopThatDoesSomethingInTimeIsPacedAgain) {
    Loop g;
    for (int p = 0; p < 1000; ++p) g.poll();
    ASSERT_EQ(g.pace.empty_poll(g.now, g.doings), PollPace::until_key);  // a second with nothing: quiet
    g.pace.key(g.now);
    ++g.doings;
    for (int p = 0; p < 300; ++p) g.poll();
    ++g.doings;  // a doing 300 polls on
    for (int p = 0; p < 50; ++p) g.poll();
    g.pace.key(g.now);
    ++g.doings;
    g.waits = g.foretold = 0;
    const uint64_t start = g.now;
    for (int p = 0; p < 1000; ++p) g.poll();
    EXPECT_EQ(g.foretold, 1) << "the 300 polls to the doing it keeps, in one wait";
    EXPECT_NEAR(g.waits, 1 + 700.0 / 20, 1) << "the rest of the second in blocks of 20 ms";
    EXPECT_EQ(g.now - start, 1000 * ms);
}

TEST(PollPace, AKeyForgivesTheDebtAndTheCycleItCutShortTeachesNothing) {
    Loop g;
    g.pass();
    blink(g, 2);
    // A key 100 polls into a blink: the time paid ahead is forgotten, and
    // the key's own pass starts a count of 251 again.
    for (int p = 0; p < 100; ++p) g.poll();
    g.pace.key(g.now);
    g.pass();
    g.waits = 0;
    const uint64_t from = g.now;
    const auto after = blink(g, 3);
    EXPECT_EQ(g.waits, 3);
    EXPECT_EQ(after[0] - from, 251 * ms);
}

TEST(PollPace, ACycleTooShortToForetellPaysInTwentyMillisecondBlocks) {
    Loop g;
    for (int c = 0; c < 100; ++c) {
        for (int p = 0; p < 5; ++p) g.poll();
        ++g.doings;  // something drawn every five polls
    }
    EXPECT_EQ(g.waits, 500 / 20) << "never a wait for each poll";
    EXPECT_EQ(g.foretold, 0);
}

}  // namespace
}  // namespace vk
