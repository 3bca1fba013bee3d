// The window's sleep: until the display sends events, a program's rest
// sends wake_signal, a close request comes as SIGTERM or SIGINT, or a
// timeout passes. These signals are blocked in every thread but during the
// sleep, so one sent between the look at the screen and the sleep ends the
// sleep at once instead of being lost.
#pragma once

#include <cstdint>

namespace vk::viewer {

// Blocks the signals the sleep takes; called before any other thread starts
// (they inherit the mask).
void block_sleep_signals();

// Sleeps up to `timeout_ns` (negative: no limit) until `fd` (-1: none) is
// readable or a signal comes. False when it ran out its time with nothing
// come: no event through the connection, and no signal (SDL turns a
// SIGTERM into an event of its own).
bool sleep_for_events(int fd, int64_t timeout_ns);

}  // namespace vk::viewer
