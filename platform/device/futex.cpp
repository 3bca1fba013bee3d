// The sleeps on the device's words between processes: Linux futexes on the
// shared mapping.
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/device/parts.h"

namespace vk::device_parts {
namespace {

uint32_t* futex_word(std::atomic<uint32_t>& w) { return reinterpret_cast<uint32_t*>(&w); }

}  // namespace

void futex_wake(std::atomic<uint32_t>& w) {
    syscall(SYS_futex, futex_word(w), FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

bool futex_wait(std::atomic<uint32_t>& w, uint32_t seen, uint64_t deadline_ns) {
    const timespec ts = timespec_of(deadline_ns);
    const long r = syscall(SYS_futex, futex_word(w), FUTEX_WAIT_BITSET, seen, deadline_ns ? &ts : nullptr, nullptr,
                           FUTEX_BITSET_MATCH_ANY);
    return !(r != 0 && errno == ETIMEDOUT);
}

}  // namespace vk::device_parts
