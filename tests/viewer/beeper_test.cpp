// The tone scheduler: events in, samples out, no sound card.
#include "platform/viewer/beeper.h"

#include <gtest/gtest.h>

#include <vector>

namespace vk::viewer {
namespace {

constexpr int rate = 48000;
constexpr uint64_t ms = 1'000'000;

// Renders `total_ms` from time 0 in buffers of 480 samples, as the device asks.
std::vector<float> render(const std::vector<Event>& events, int total_ms) {
    Beeper b(rate);
    for (const Event& e : events) b.post(e);
    std::vector<float> out(static_cast<std::size_t>(total_ms * rate / 1000));
    for (std::size_t i = 0; i < out.size(); i += 480) b.render(out.data() + i, 480, i * 1'000'000'000u / rate);
    return out;
}

// Where the wave has swung to the other side: the first sample past half
// its height (an edge's own sample sits near zero, rounded off).
std::vector<std::size_t> edges(const std::vector<float>& s) {
    std::vector<std::size_t> e;
    int side = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const int now = s[i] > 0.125f ? 1 : s[i] < -0.125f ? -1 : side;
        if (side && now != side) e.push_back(i);
        side = now;
    }
    return e;
}

std::size_t first_sound(const std::vector<float>& s) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == 0) ++i;
    return i;
}

std::size_t last_sound(const std::vector<float>& s) {
    std::size_t i = s.size();
    while (i > 0 && s[i - 1] == 0) --i;
    return i;
}

TEST(Beeper, ToneStartsAndStopsAtTheSampleOfItsEvents) {
    // sound at 2.5 ms, nosound 4 ms later: 192 samples, wherever the buffers fall
    const auto s = render({{2'500'000, EventKind::sound, 1000}, {6'500'000, EventKind::nosound, 0}}, 20);
    // (the first sample of a tone is its rising edge, rounded to zero)
    EXPECT_NEAR(static_cast<double>(first_sound(s)), 120, 1);
    EXPECT_NEAR(static_cast<double>(last_sound(s)), 312, 1);
}

TEST(Beeper, FrequencyChangesMidBufferAndKeepsItsPeriod) {
    const auto s = render({{0, EventKind::sound, 1000},
                           {5 * ms, EventKind::sound, 3000},
                           {15 * ms, EventKind::delay, 4},
                           {20 * ms, EventKind::nosound, 0}},
                          30);
    const auto e = edges(s);
    ASSERT_GT(e.size(), 20u);
    int at_1000 = 0, at_3000 = 0;
    for (std::size_t i = 1; i < e.size(); ++i) {
        const std::size_t half = e[i] - e[i - 1];
        if (e[i] <= 240) {
            EXPECT_EQ(half, 24u) << "edge at sample " << e[i];  // 1000 Hz: 24 samples a half period
            ++at_1000;
        } else if (e[i - 1] >= 248) {
            EXPECT_EQ(half, 8u) << "edge at sample " << e[i];  // 3000 Hz: 8
            ++at_3000;
        }
    }
    EXPECT_EQ(at_1000, 8);   // the first edge counted is the falling one at 0.5 ms
    EXPECT_GE(at_3000, 87);  // 15 ms of 3000 Hz: the delay in between changed nothing
    EXPECT_NEAR(static_cast<double>(last_sound(s)), 960, 1);
}

TEST(Beeper, SilenceForNoToneZeroHertzAndTonesTooHighToCarry) {
    for (const std::vector<Event>& events : std::vector<std::vector<Event>>{
             {},
             {{0, EventKind::sound, 0}},
             {{0, EventKind::sound, 30000}},
             {{0, EventKind::sound, 1000}, {0, EventKind::nosound, 0}},
         }) {
        const auto s = render(events, 10);
        EXPECT_EQ(first_sound(s), s.size()) << events.size() << " events";
    }
}

TEST(Beeper, BellIsATenthOfASecondAtTwoKilohertzThenTheToneResumes) {
    const auto s = render({{10 * ms, EventKind::beep, 0}}, 300);
    EXPECT_NEAR(static_cast<double>(first_sound(s)), 480, 1);
    EXPECT_NEAR(static_cast<double>(last_sound(s)), 480 + 4800, 1);
    const auto e = edges(s);
    for (std::size_t i = 1; i < e.size(); ++i) EXPECT_EQ(e[i] - e[i - 1], 12u);  // 2000 Hz
    // A beep during a steady tone: the tone again after it.
    const auto t = render({{0, EventKind::sound, 500}, {10 * ms, EventKind::beep, 0}}, 200);
    EXPECT_EQ(last_sound(t), t.size());
    const auto te = edges(t);
    EXPECT_EQ(te.back() - te[te.size() - 2], 48u);  // 500 Hz
}

// The stretches of sound as [first, end) samples: a millisecond of silence
// parts two; the zero of each edge inside a tone does not.
std::vector<std::pair<std::size_t, std::size_t>> rings(const std::vector<float>& s) {
    std::vector<std::pair<std::size_t, std::size_t>> r;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == 0) continue;
        if (!r.empty() && i - r.back().second < 48) r.back().second = i + 1;
        else r.push_back({i, i + 1});
    }
    return r;
}

// A bell that comes while another rings, or just after, waits for 50 ms of
// silence and then rings its own 0.1 s: two bells are heard as two.
TEST(Beeper, EachBellRingsOnItsOwnAfterAShortSilence) {
    using Rings = std::vector<std::pair<std::size_t, std::size_t>>;
    const Event bell10{10 * ms, EventKind::beep, 0};
    struct Case {
        const char* what;
        std::vector<Event> events;
        Rings expected;  // at 48 samples a millisecond
    } cases[] = {
        {"two at once", {bell10, bell10}, {{480, 5280}, {7680, 12480}}},
        {"three at once", {bell10, bell10, bell10}, {{480, 5280}, {7680, 12480}, {14880, 19680}}},
        {"the second 20 ms after the first ended",
         {bell10, {130 * ms, EventKind::beep, 0}},
         {{480, 5280}, {7680, 12480}}},
        {"the second well after", {bell10, {300 * ms, EventKind::beep, 0}}, {{480, 5280}, {14400, 19200}}},
        {"two over a steady tone, which resumes",
         {{0, EventKind::sound, 500}, bell10, bell10},
         {{0, 5280}, {7680, 24000}}},
    };
    for (const Case& c : cases) {
        const Rings got = rings(render(c.events, 500));
        ASSERT_EQ(got.size(), c.expected.size()) << c.what;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(static_cast<double>(got[i].first), static_cast<double>(c.expected[i].first), 1)
                << c.what << ", ring " << i;
            EXPECT_NEAR(static_cast<double>(got[i].second), static_cast<double>(c.expected[i].second), 1)
                << c.what << ", ring " << i;
        }
    }
    Beeper b(rate);
    b.post(bell10);
    b.post(bell10);
    EXPECT_EQ(b.busy_until(), 260 * ms) << "the window waits for the second ring too";
}

TEST(Beeper, ABeepTakenLateStillSoundsItsWholeLength) {
    Beeper b(rate);
    std::vector<float> out(14400);
    b.render(out.data(), 4800, 100 * ms);  // the buffers up to 200 ms are gone
    b.post({150 * ms, EventKind::beep, 0});
    b.render(out.data(), 14400, 200 * ms);
    EXPECT_LE(first_sound(out), 1u);  // at once
    EXPECT_NEAR(static_cast<double>(last_sound(out)), 4800, 1);
}

// A sound device that stalls makes the clock re-anchor: its buffers skip
// ahead in time. The beep still sounds all its samples, and is waited for.
TEST(Beeper, ABeepKeepsItsLengthWhenTheClockSkipsAhead) {
    Beeper b(rate);
    std::vector<float> out(14400);
    b.post({0, EventKind::beep, 0});
    b.render(out.data(), 480, 0);
    EXPECT_GT(b.busy_until(), 10 * ms);
    for (int i = 1; i < 30; ++i) b.render(out.data() + 480 * i, 480, 500 * ms + static_cast<uint64_t>(i) * 10 * ms);
    EXPECT_LE(first_sound(out), 1u);
    EXPECT_NEAR(static_cast<double>(last_sound(out)), 4800, 1);
    EXPECT_LE(b.busy_until(), 500 * ms + 110 * ms);
}

TEST(Beeper, BusyUntilCoversBellAndPendingChanges) {
    Beeper b(rate);
    b.post({10 * ms, EventKind::beep, 0});
    b.post({50 * ms, EventKind::sound, 100});
    EXPECT_EQ(b.busy_until(), 110 * ms);
    std::vector<float> out(48000);
    b.render(out.data(), 48000, 0);
    EXPECT_EQ(b.busy_until(), 110 * ms);  // a steady tone left on is not waited for
}

// What lets the audio close its device: nothing sounding, nothing to come.
TEST(Beeper, QuietOnlyWithNoToneOnNoBellRingingAndNothingPending) {
    struct Case {
        const char* what;
        std::vector<Event> events;
        bool quiet;  // after 100 ms rendered
    };
    const Case cases[] = {
        {"nothing posted", {}, true},
        {"a steady tone left on", {{10 * ms, EventKind::sound, 500}}, false},
        {"a tone stopped", {{10 * ms, EventKind::sound, 500}, {20 * ms, EventKind::nosound, 0}}, true},
        {"a zero-hertz tone", {{10 * ms, EventKind::sound, 0}}, true},
        {"a bell still ringing", {{50 * ms, EventKind::beep, 0}}, false},
        {"a bell rung out", {{0, EventKind::beep, 0}}, true},
        {"a tone still to come", {{150 * ms, EventKind::sound, 500}}, false},
        {"only pauses", {{10 * ms, EventKind::delay, 30}, {40 * ms, EventKind::delay, 30}}, true},
    };
    for (const Case& c : cases) {
        Beeper b(rate);
        for (const Event& e : c.events) b.post(e);
        std::vector<float> out(4800);
        b.render(out.data(), 4800, 0);
        EXPECT_EQ(b.quiet_from(100 * ms), c.quiet) << c.what;
    }
}

TEST(AudioClock, CallbackJitterDoesNotMoveSamplesButAStallReanchors) {
    AudioClock c(rate);
    const uint64_t t0 = 1'000'000'000;
    const uint64_t first = c.buffer_start(t0, 480);
    EXPECT_EQ(first, t0 - audio_latency_ns);
    // Callbacks 10 ms apart give or take 2 ms: buffers stay 10 ms apart
    // within a small fraction of the jitter.
    uint64_t prev = first;
    const int jitter[] = {2, -2, 1, 0, -1, 2, -2, 0};
    for (int i = 1; i <= 8; ++i) {
        const uint64_t start = c.buffer_start(
            t0 + static_cast<uint64_t>(i) * 10 * ms + static_cast<uint64_t>(jitter[i - 1] * 1'000'000), 480);
        EXPECT_NEAR(static_cast<double>(start - prev), 10e6, 0.15e6) << i;
        prev = start;
    }
    // After a stall of half a second the clock starts again from now.
    const uint64_t late = t0 + 600 * ms;
    EXPECT_EQ(c.buffer_start(late, 480), late - audio_latency_ns);
    // Buffers asked for in a burst never reach past the present, where
    // events are not known yet.
    for (int i = 0; i < 5; ++i) EXPECT_LE(c.buffer_start(late, 480) + 10 * ms, late) << i;
}

// Under a tone the samples keep the nominal rate however the device's
// callbacks drift, so the tone lasts its samples; in silence the clock
// catches up with the device. A stream opened after its first tone was due
// plays that much later throughout.
TEST(AudioClock, ATonesSamplesKeepTheNominalRateAndSilenceFollowsTheDevice) {
    const uint64_t t0 = 1'000'000'000;
    for (const uint64_t late : {uint64_t{0}, 12 * ms}) {
        AudioClock c(rate, late);
        EXPECT_EQ(c.buffer_start(t0, 480), t0 - audio_latency_ns - late);
        // A device 2 % slow: callbacks 10.2 ms apart.
        uint64_t now = t0, prev = t0 - audio_latency_ns - late;
        for (int i = 1; i <= 20; ++i) {
            now += 10'200'000;
            const uint64_t start = c.buffer_start(now, 480, true);
            EXPECT_EQ(start - prev, 10 * ms) << "held buffer " << i;
            prev = start;
        }
        uint64_t gap = 0;
        for (int i = 1; i <= 60; ++i) {
            now += 10'200'000;
            const uint64_t start = c.buffer_start(now, 480, false);
            gap = start - prev;
            prev = start;
        }
        EXPECT_NEAR(static_cast<double>(gap), 10.2e6, 0.05e6) << "silence follows the device";
    }
}

}  // namespace
}  // namespace vk::viewer
