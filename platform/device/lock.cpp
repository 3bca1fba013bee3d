// The device's lock, a word in the shared file, and the signals waiters
// sleep on: futexes, so a lock whose holder died can be taken over (a
// pthread mutex in shared memory cannot be checked or recovered from
// garbage).
#include <linux/futex.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "platform/device/parts.h"
#include "platform/process.h"

namespace vk {
namespace device_parts {
namespace {

// How long a taker waits before it looks whether the holder still runs.
constexpr uint64_t holder_check_ns = 50'000'000;

uint32_t* futex_word(std::atomic<uint32_t>& w) { return reinterpret_cast<uint32_t*>(&w); }

// The process's id, asked of the kernel once (a poll loop takes the lock a
// thousand times a second), and again in the child of a fork.
std::atomic<uint32_t> cached_pid{0};
uint32_t own_pid() {
    uint32_t pid = cached_pid.load(std::memory_order_relaxed);
    if (pid) return pid;
    [[maybe_unused]] static const int forget = pthread_atfork(nullptr, nullptr, [] { cached_pid.store(0); });
    pid = static_cast<uint32_t>(getpid());
    cached_pid.store(pid, std::memory_order_relaxed);
    return pid;
}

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

// A holder that is gone, or a word that names no running process, is taken
// over: it is looked at whenever the lock stayed held for a while, so a
// taker never waits on it for longer than that.
bool take_lock(SharedLock& lock, uint64_t deadline_ns) {
    const uint32_t me = own_pid();
    uint32_t v = 0;
    if (lock.word.compare_exchange_strong(v, me, std::memory_order_acquire)) return true;
    bool look = false;  // whether to look that the holder still runs
    for (;;) {
        const uint32_t holder = v & ~lock_waiters;
        if (holder == 0 || (look && !running(static_cast<int>(holder)))) {
            // Having waited, it takes the lock with the waiters' bit: others may wait too.
            if (lock.word.compare_exchange_strong(v, me | lock_waiters, std::memory_order_acquire)) return true;
            look = false;
            continue;
        }
        if (!(v & lock_waiters) && !lock.word.compare_exchange_strong(v, v | lock_waiters)) continue;
        const uint64_t now = monotonic_ns();
        if (deadline_ns && now >= deadline_ns) {
            if (look) return false;
            look = true;  // one last look at the holder
            continue;
        }
        const uint64_t until = deadline_ns ? std::min(now + holder_check_ns, deadline_ns) : now + holder_check_ns;
        look = !futex_wait(lock.word, v | lock_waiters, until);
        v = lock.word.load(std::memory_order_relaxed);
    }
}

}  // namespace device_parts

using device_parts::take_lock;

DeviceLock::DeviceLock(Device& d) : d_(d) { take_lock(d_.lock, 0); }

DeviceLock::~DeviceLock() { unlock_device(d_); }

void unlock_device(Device& d) {
    if (d.lock.word.exchange(0, std::memory_order_release) & device_parts::lock_waiters)
        device_parts::futex_wake(d.lock.word);
}

void lock_device(Device& d) { take_lock(d.lock, 0); }

bool wait_locked(Device& d, Signal& signal, uint64_t deadline_ns) {
    const uint32_t seen = signal.count.load(std::memory_order_acquire);
    unlock_device(d);
    const bool given = device_parts::futex_wait(signal.count, seen, deadline_ns);
    take_lock(d.lock, 0);
    return given;
}

void give(Signal& signal) {
    signal.count.fetch_add(1, std::memory_order_release);
    device_parts::futex_wake(signal.count);
}

}  // namespace vk
