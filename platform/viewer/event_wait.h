// The window's sleep: until the display sends events, a program's rest
// sends wake_signal, or a timeout passes. The signal is blocked in every
// thread but during the sleep (vk::block_wake_signal, called before any
// other thread starts), so one sent between the look at the screen and the
// sleep ends the sleep at once instead of being lost.
#pragma once

#include <cstdint>

namespace vk::viewer {

// Sleeps up to `timeout_ns` (negative: no limit) until `fd` (-1: none) is
// readable or a signal comes. False when it ran out its time with nothing
// come: no event through the connection, and no signal (SDL turns a
// SIGTERM into an event of its own).
bool sleep_for_events(int fd, int64_t timeout_ns);

}  // namespace vk::viewer
