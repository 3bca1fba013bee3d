// The sound output on SDL's dummy driver: its device is closed in silence
// and opened again for the next tone.
#include "platform/viewer/audio.h"

#include <gtest/gtest.h>
#include <time.h>

#include <cstdlib>

namespace vk::viewer {
namespace {

template <typename F>
bool eventually(F holds, int limit_ms = 10000) {
    const uint64_t end = monotonic_ns() + static_cast<uint64_t>(limit_ms) * 1'000'000;
    const timespec step{0, 5'000'000};
    while (!holds()) {
        if (monotonic_ns() > end) return false;
        nanosleep(&step, nullptr);
    }
    return true;
}

TEST(Audio, SilenceClosesTheDeviceAndTheNextToneOpensItAgain) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ScreenFile screen = ScreenFile::create(Driver::harness, false);
    Device& d = screen.device();
    Audio audio(d);
    ASSERT_TRUE(eventually([&] { return audio.open(); })) << "the dummy driver did not open";
    EXPECT_TRUE(eventually([&] { return !audio.playing(); })) << "silence kept the device open";

    // A bell, then a tone until it is stopped.
    for (const EventKind kind : {EventKind::beep, EventKind::sound}) {
        post_event(d, kind, 1000);
        EXPECT_TRUE(eventually([&] { return audio.playing(); })) << "a tone did not open the device";
        if (kind == EventKind::sound) post_event(d, EventKind::nosound, 0);
        EXPECT_TRUE(eventually([&] { return !audio.playing() && audio.played_out(); }))
            << "silence kept the device open";
    }
}

}  // namespace
}  // namespace vk::viewer
