// The sound output on SDL's dummy driver: its device is closed in silence
// and opened again for the next tone.
#include "platform/viewer/audio.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/wait.h"

namespace vk::viewer {
namespace {

TEST(Audio, SilenceClosesTheDeviceAndTheNextToneOpensItAgain) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ScreenFile screen = ScreenFile::create(Driver::harness, false);
    Device& d = screen.device();
    Audio audio(d);
    ASSERT_TRUE(vk_test::eventually([&] { return audio.open(); })) << "the dummy driver did not open";
    EXPECT_TRUE(vk_test::eventually([&] { return !audio.playing(); })) << "silence kept the device open";

    // A bell, then a tone until it is stopped.
    for (const EventKind kind : {EventKind::beep, EventKind::sound}) {
        append_event(d, kind, 1000, monotonic_ns());
        EXPECT_TRUE(vk_test::eventually([&] { return audio.playing(); })) << "a tone did not open the device";
        if (kind == EventKind::sound) append_event(d, EventKind::nosound, 0, monotonic_ns());
        EXPECT_TRUE(vk_test::eventually([&] { return !audio.playing() && audio.played_out(); }))
            << "silence kept the device open";
    }
}

}  // namespace
}  // namespace vk::viewer
