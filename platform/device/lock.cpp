// The device's lock, a word in the shared file, and the signals waiters
// sleep on (futex_wait, futex_wake), so a lock whose holder died can be
// taken over (a pthread mutex in shared memory cannot be checked or
// recovered from garbage).
#include <pthread.h>
#include <unistd.h>

#include <algorithm>

#include "platform/device/parts.h"
#include "platform/process.h"

namespace vk {
namespace device_parts {
namespace {

// How long a taker waits before it looks whether the holder still runs.
constexpr uint64_t holder_check_ns = 50'000'000;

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

// Whether `pid` is one of the screen's own processes, which may keep the
// lock as long as their work takes.
bool own_process(const Device& d, uint32_t pid) {
    const auto is = [pid](int32_t p) { return p > 0 && static_cast<uint32_t>(p) == pid; };
    if (is(d.creator_pid) || is(d.driver_pid)) return true;
    const uint32_t depth = std::min(d.program_depth, static_cast<uint32_t>(max_programs));
    for (uint32_t i = 0; i < depth; ++i)
        if (is(d.program_pids[i])) return true;
    return false;
}

}  // namespace

// A holder that is gone, or a word that names no running process, is taken
// over: it is looked at whenever the lock stayed held for a while, so a
// taker never waits on it for longer than that. A running stranger is
// taken over once it has kept the lock for stranger_hold_ns.
bool take_lock(Device& d, uint64_t deadline_ns) {
    SharedLock& lock = d.lock;
    const uint32_t me = own_pid();
    uint32_t v = 0;
    if (lock.word.compare_exchange_strong(v, me, std::memory_order_acquire)) return true;
    bool look = false;  // whether to look that the holder still runs
    uint32_t holder_seen = 0;
    uint64_t seen_since = monotonic_ns();  // since when holder_seen has kept it, as far as this taker knows
    bool stranger = false;                 // holder_seen runs and is none of the screen's own
    for (;;) {
        const uint32_t holder = v & ~lock_waiters;
        uint64_t now = monotonic_ns();
        if (holder != holder_seen) {
            holder_seen = holder;
            seen_since = now;
            stranger = false;
        }
        bool take = holder == 0;
        if (!take && look) {
            const bool runs = running(static_cast<int>(holder));
            stranger = runs && !own_process(d, holder);
            take = !runs || (stranger && now - seen_since >= stranger_hold_ns);
        }
        if (take) {
            // Having waited, it takes the lock with the waiters' bit: others may wait too.
            if (lock.word.compare_exchange_strong(v, me | lock_waiters, std::memory_order_acquire)) return true;
            look = false;
            continue;
        }
        if (!(v & lock_waiters) && !lock.word.compare_exchange_strong(v, v | lock_waiters)) continue;
        // A stranger is waited out to its bound, past the caller's deadline if need be.
        const uint64_t stranger_end = seen_since + stranger_hold_ns;
        const uint64_t deadline = deadline_ns && stranger ? std::max(deadline_ns, stranger_end) : deadline_ns;
        now = monotonic_ns();
        if (deadline && now >= deadline) {
            if (look) return false;
            look = true;  // one last look at the holder
            continue;
        }
        uint64_t until = now + holder_check_ns;
        if (stranger) until = std::min(until, stranger_end);
        if (deadline) until = std::min(until, deadline);
        look = !futex_wait(lock.word, v | lock_waiters, until);
        v = lock.word.load(std::memory_order_relaxed);
    }
}

}  // namespace device_parts

using device_parts::take_lock;

DeviceLock::DeviceLock(Device& d) : d_(d) { take_lock(d_, 0); }

DeviceLock::~DeviceLock() { unlock_device(d_); }

void unlock_device(Device& d) {
    if (d.lock.word.exchange(0, std::memory_order_release) & device_parts::lock_waiters)
        device_parts::futex_wake(d.lock.word);
}

void lock_device(Device& d) { take_lock(d, 0); }

bool wait_locked(Device& d, Signal& signal, uint64_t deadline_ns) {
    const uint32_t seen = signal.count.load(std::memory_order_acquire);
    unlock_device(d);
    const bool given = device_parts::futex_wait(signal.count, seen, deadline_ns);
    take_lock(d, 0);
    return given;
}

void give(Signal& signal) {
    signal.count.fetch_add(1, std::memory_order_release);
    device_parts::futex_wake(signal.count);
}

}  // namespace vk
