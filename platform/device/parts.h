// What the device's own files share and nothing else uses: its lock word,
// the layout of a new screen and the check of a mapped screen.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/device.h"

namespace vk::device_parts {

// The lock word's top bit: someone waits for the lock (process ids stay
// below 2^22).
constexpr uint32_t lock_waiters = 1u << 31;

// How long a running process that is none of the screen's own (its
// creator, its driver, a program on it) may keep the lock: the pid of a
// stranger in the word (a damaged file, a pid reused) is then taken over.
constexpr uint64_t stranger_hold_ns = 2'000'000'000;

// Takes the device's lock by the monotonic `deadline_ns` (0: however long
// the screen's own processes keep it); false when one of them keeps it
// past then. A holder that is gone is taken over at once, a stranger after
// stranger_hold_ns.
bool take_lock(Device& d, uint64_t deadline_ns);
// Sleeps while `w` holds `seen`, up to the monotonic `deadline_ns` (0: no
// deadline); false once the deadline has passed. futex_wake wakes them all.
bool futex_wait(std::atomic<uint32_t>& w, uint32_t seen, uint64_t deadline_ns);
void futex_wake(std::atomic<uint32_t>& w);

// Lays out a new, zeroed device: the magic, version and size, blank text,
// the default palette, the clock and driver it is made for.
void init_device(Device& d, Driver driver, bool virtual_time);
// What makes a mapped screen unusable, or nullptr.
const char* damage(const Device& d);
// Removes the screens in `base` whose creator is gone.
void remove_stale_screens(const std::string& base);

}  // namespace vk::device_parts
