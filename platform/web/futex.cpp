// The browser runs every program and the page on one thread: no one else
// can change a word while it is waited on, so a wait ends at once and a
// wake has no one to wake. The waits that do wait (keys, pauses) are the
// page's (key_sleep.cpp).
#include "platform/device/parts.h"

namespace vk::device_parts {

void futex_wake(std::atomic<uint32_t>&) {}

bool futex_wait(std::atomic<uint32_t>& w, uint32_t seen, uint64_t deadline_ns) {
    return w.load() != seen || deadline_ns == 0 || monotonic_ns() < deadline_ns;
}

}  // namespace vk::device_parts
