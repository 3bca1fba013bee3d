// The program's sleep while it waits for a key: until a deadline, the
// driver's wake_signal (a key came, idle time was granted, the window was
// closed), or the end of the driver itself, which a pidfd tells at once, so
// a program that waits never wakes to look whether its window is still
// there. The signal is blocked but during the sleep, so one sent between the
// look at the queue and the sleep ends the sleep at once instead of being
// lost.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <cstdint>

namespace vk {

// Blocks wake_signal in the calling thread (and the threads it starts), with
// a handler that does nothing but end a sleep; the window's sleep uses it
// too. The mask to sleep with: the one before, the signal let through.
sigset_t block_wake_signal();

// Sleeps to `deadline_ns` on the monotonic clock, a pause no key ends.
void sleep_until(uint64_t deadline_ns);

class KeySleep {
public:
    KeySleep() = default;
    ~KeySleep();
    KeySleep(KeySleep&& other) noexcept;
    KeySleep& operator=(KeySleep&& other) noexcept;
    KeySleep(const KeySleep&) = delete;
    KeySleep& operator=(const KeySleep&) = delete;

    // Blocks wake_signal in this program, whose one thread sleeps here.
    void prepare();
    // Sleeps until `deadline_ns` on the monotonic clock (0: no deadline), the
    // signal or the end of process `driver`. True when the driver may have
    // ended and its state is to be looked at: it did, or, where the system
    // gives no pidfd, the sleep was cut short to look every second.
    bool sleep(pid_t driver, uint64_t deadline_ns);

private:
    void open_driver(pid_t driver);
    bool prepared_ = false;
    sigset_t during_{};
    int driver_fd_ = -1;
    pid_t driver_ = 0;
};

}  // namespace vk
