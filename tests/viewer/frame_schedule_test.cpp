// When the window draws, on a clock of the test's own: a reaction whole,
// once it is over; at most once a display frame; the cursor's blink alone
// on a still screen, and riding the program's frames while it draws.
#include "platform/viewer/frame_schedule.h"

#include "platform/device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace vk::viewer {
namespace {

constexpr uint64_t ms = 1'000'000;
constexpr uint64_t frame = 16'666'667;

// The window's loop over a simulated program that changes the screen and
// rests at the times given: it draws when the plan says, else sleeps until
// the plan's time or, when the plan lets it, the program's next rest.
struct Loop {
    FrameSchedule schedule{frame};
    uint64_t now = 1000 * ms;
    FrameSchedule::Look look{0, 0, true, false};
    std::vector<uint64_t> draws, blinks;  // when it drew, and when the cursor changed phase
    int wakes = 0;

    Loop() { schedule.presented(now, 0, true); }

    void run(uint64_t end, std::vector<uint64_t> rests = {}) {
        std::size_t next = 0;
        while (now < end) {
            const bool cursor = schedule.cursor_on();
            const FrameSchedule::Plan p = schedule.plan(now, look);
            if (p.draw) {
                draws.push_back(now);
                if (schedule.cursor_on() != cursor) blinks.push_back(now);
                schedule.presented(now, look.seq, true);
                continue;
            }
            uint64_t wake = p.until ? p.until : end;
            if (next < rests.size() && rests[next] <= wake) {  // the program changes and rests meanwhile
                look.rested = look.seq += 1;
                if (p.wake_on_rest) wake = std::max(rests[next], now);
                ++next;
            }
            if (wake >= end) break;
            now = wake;
            ++wakes;
        }
    }
};

std::vector<uint64_t> gaps(const std::vector<uint64_t>& at) {
    std::vector<uint64_t> out;
    for (std::size_t i = 1; i < at.size(); ++i) out.push_back(at[i] - at[i - 1]);
    return out;
}

TEST(FrameSchedule, AReactionIsDrawnWholeOnceItIsOver) {
    Loop w;
    w.now += 100 * ms;
    w.look.seq = 3;  // the program is in mid-reaction
    FrameSchedule::Plan p = w.schedule.plan(w.now, w.look);
    EXPECT_FALSE(p.draw);
    EXPECT_TRUE(p.wake_on_rest) << "its rest wakes the window";
    w.look.rested = 3;
    EXPECT_TRUE(w.schedule.plan(w.now, w.look).draw) << "drawn at its rest";
    w.schedule.presented(w.now, 3, true);

    w.now += 5 * ms;
    w.look.rested = w.look.seq = 4;
    p = w.schedule.plan(w.now, w.look);
    EXPECT_FALSE(p.draw) << "at most once a display frame";
    EXPECT_EQ(p.until, w.now - 5 * ms + frame);
    EXPECT_FALSE(p.wake_on_rest) << "no rest would bring it sooner";

    // Found in mid-reaction again, the screen waits for the next rest, or
    // is drawn as it is once it has stayed so for long.
    w.now += 50 * ms;
    w.look.seq = 5;
    p = w.schedule.plan(w.now, w.look);
    EXPECT_FALSE(p.draw);
    EXPECT_TRUE(p.wake_on_rest);
    EXPECT_EQ(p.until, w.now + FrameSchedule::unrested_limit_ns);
    EXPECT_FALSE(w.schedule.plan(w.now + 10 * ms, w.look).draw);
    EXPECT_TRUE(w.schedule.plan(w.now + FrameSchedule::unrested_limit_ns, w.look).draw);
}

// The game's blink falls due at the end of its poll cycle: the window wakes
// by itself just after, and finds it drawn, so the game need not wake it.
TEST(FrameSchedule, AForetoldDoingIsAwaitedByTheWindowItself) {
    Loop w;
    w.look.blinking = false;
    w.look.doing_due = w.now + 281 * ms;
    FrameSchedule::Plan p = w.schedule.plan(w.now, w.look);
    EXPECT_FALSE(p.draw);
    EXPECT_EQ(p.until, w.look.doing_due + doing_slack_ns);
    EXPECT_TRUE(p.wake_on_rest) << "a rest before it still wakes the window";
    w.look.rested = w.look.seq = 1;  // the blink, drawn as it fell due
    EXPECT_TRUE(w.schedule.plan(p.until, w.look).draw);
    w.schedule.presented(p.until, 1, true);
    EXPECT_EQ(w.schedule.plan(p.until, w.look).until, 0u) << "a doing that is past is awaited no more";
}

TEST(FrameSchedule, OnAStillScreenTheCursorBlinksAloneEveryHalfSecond) {
    Loop w;
    w.run(w.now + 5000 * ms);
    EXPECT_EQ(w.wakes, 9) << "one for each blink of five seconds";
    EXPECT_EQ(w.blinks.size(), 9u);
    for (uint64_t g : gaps(w.blinks)) EXPECT_EQ(g, FrameSchedule::blink_ns);

    Loop hidden;
    hidden.look.blinking = false;
    hidden.run(hidden.now + 5000 * ms);
    EXPECT_EQ(hidden.wakes, 0) << "with no cursor shown, nothing wakes the window";
}

// The game draws its board every 281 ms: the cursor's blink waits for
// every other frame, so the window wakes only for the game's frames and the
// cursor blinks every 562 ms, as regularly.
TEST(FrameSchedule, WhileTheProgramDrawsTheBlinkRidesItsFrames) {
    Loop w;
    std::vector<uint64_t> rests;
    for (uint64_t t = w.now + 281 * ms; t < w.now + 10'000 * ms; t += 281 * ms) rests.push_back(t);
    w.run(w.now + 10'000 * ms, rests);
    EXPECT_EQ(w.draws.size(), rests.size()) << "a frame for each of the game's, none more";
    EXPECT_LE(w.wakes, static_cast<int>(rests.size()) + 1);
    const auto phases = gaps(w.blinks);
    ASSERT_GE(phases.size(), 15u);
    for (std::size_t i = 1; i < phases.size(); ++i) EXPECT_EQ(phases[i], 562 * ms) << "phase " << i;
}

// The first frame shows the first screen whole: drawn once the program
// first rests after the window opened (found within a millisecond), or at
// 100 ms of drawing; a lost picture does not bring it sooner. Meanwhile the
// window never lets the screen think it sleeps, so no progress is shown.
TEST(FrameSchedule, TheFirstFrameWaitsForTheProgramsFirstRestOr100Ms) {
    struct Case {
        const char* what;
        uint64_t rest_at;  // ms after opening, 0 for none
        bool draws_first;  // the program changes the screen before it rests
        uint64_t want_ms;
    };
    const Case cases[] = {
        {"drawn, then rests at 20 ms", 20, true, 20},
        {"drawing still at 100 ms", 0, true, 100},
        {"rests at 30 ms with nothing drawn", 30, false, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FrameSchedule schedule{frame};
        const uint64_t opened = 1000 * ms;
        schedule.opened(opened, 7);
        FrameSchedule::Look look{7, 7, true, true};
        uint64_t now = opened, drawn = 0;
        for (int wakes = 0; !drawn && wakes < 200; ++wakes) {
            if (c.draws_first && now >= opened + 2 * ms) look.seq = 9;
            if (c.rest_at && now >= opened + c.rest_at * ms) look.rested = look.seq;
            const FrameSchedule::Plan p = schedule.plan(now, look);
            if (p.draw) {
                drawn = now;
                break;
            }
            ASSERT_FALSE(p.wake_on_rest) << "the screen was told the window sleeps";
            ASSERT_LE(p.until - now, FrameSchedule::first_look_ns);
            now = p.until;
        }
        EXPECT_EQ(drawn, opened + c.want_ms * ms);
        schedule.presented(drawn, look.seq, true);
        look.exposed = false;
        look.rested = look.seq;
        EXPECT_FALSE(schedule.plan(drawn + 1 * ms, look).draw) << "after it, the usual rules";
    }
}

// A cursor hidden in its dark phase and shown again starts lit, whatever
// phase the blink was in; a window that lost its picture asks for a frame
// on a still screen, once the program rests.
TEST(FrameSchedule, ACursorThatAppearsStartsLitAndALostPictureIsDrawnAgain) {
    Loop w;
    w.run(w.now + 600 * ms);  // one blink: dark
    ASSERT_FALSE(w.schedule.cursor_on());
    w.look.blinking = false;
    w.schedule.plan(w.now, w.look);
    w.look.blinking = true;
    w.look.rested = w.look.seq = 1;
    w.now += 20 * ms;
    ASSERT_TRUE(w.schedule.plan(w.now, w.look).draw);
    EXPECT_TRUE(w.schedule.cursor_on()) << "the cursor appeared dark";
    w.schedule.presented(w.now, 1, true);

    w.now += 100 * ms;
    w.look.exposed = true;
    w.look.seq = 2;  // in mid-reaction: the picture waits for the rest
    FrameSchedule::Plan p = w.schedule.plan(w.now, w.look);
    EXPECT_FALSE(p.draw);
    EXPECT_TRUE(p.wake_on_rest);
    w.look.rested = 2;
    EXPECT_TRUE(w.schedule.plan(w.now, w.look).draw) << "drawn at the rest";
    w.schedule.presented(w.now, 2, true);
    w.now += 100 * ms;
    p = w.schedule.plan(w.now, w.look);
    EXPECT_TRUE(p.draw) << "still lost, on a still screen";
    w.look.exposed = false;
    w.schedule.presented(w.now, 2, true);
    EXPECT_FALSE(w.schedule.plan(w.now + 20 * ms, w.look).draw) << "drawn again, nothing more to draw";
}

}  // namespace
}  // namespace vk::viewer
