/*
 * Puts a thread to sleep until a deadline, a signal or the end of another process. KeySleep::sleep
 * first blocks the signal and opens a pidfd for the driver, then lets ppoll swap in the mask
 * during_ for just the wait. The object owns the pidfd, and a move hands it over.
 */
#include "key_sleep.h"

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <utility>

#include "device.h"

namespace vk {
namespace {

// Without a pidfd, how often a sleep looks whether the driver is still there.
constexpr uint64_t driver_check_ns = 1'000'000'000;

void woken(int) {}  // ending the sleep is all the signal does

}  // namespace

sigset_t block_wake_signal() {
    struct sigaction sa {};
    sa.sa_handler = woken;
    // Other calls the signal interrupts are resumed where the system can; ppoll is not, so it
    // still ends.
    sa.sa_flags = SA_RESTART;
    sigemptyset(&sa.sa_mask);
    sigaction(wake_signal, &sa, nullptr);
    sigset_t wake, during;
    sigemptyset(&wake);
    sigaddset(&wake, wake_signal);
    pthread_sigmask(SIG_BLOCK, &wake, &during);
    sigdelset(&during, wake_signal);
    return during;
}

void sleep_until(uint64_t deadline_ns) {
    const timespec ts = timespec_of(deadline_ns);
    // The deadline is absolute, so starting again after a signal does not lengthen the pause.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {}
}

KeySleep::~KeySleep() {
    if (driver_fd_ >= 0) close(driver_fd_);
}

KeySleep::KeySleep(KeySleep&& o) noexcept
    : prepared_(o.prepared_), during_(o.during_), driver_fd_(std::exchange(o.driver_fd_, -1)), driver_(o.driver_) {}

KeySleep& KeySleep::operator=(KeySleep&& o) noexcept {
    if (this != &o) {
        if (driver_fd_ >= 0) close(driver_fd_);
        prepared_ = o.prepared_;
        during_ = o.during_;
        driver_fd_ = std::exchange(o.driver_fd_, -1);
        driver_ = o.driver_;
    }
    return *this;
}

void KeySleep::prepare() {
    if (prepared_) return;
    during_ = block_wake_signal();
    prepared_ = true;
}

void KeySleep::open_driver(pid_t driver) {
    if (driver == driver_) return;
    if (driver_fd_ >= 0) close(driver_fd_);
    driver_fd_ = -1;
    // Remembered even if the open below fails, so it is not tried again for the same driver.
    driver_ = driver;
#ifdef SYS_pidfd_open
    if (driver > 0) driver_fd_ = static_cast<int>(syscall(SYS_pidfd_open, driver, 0));
#endif
}

bool KeySleep::sleep(pid_t driver, uint64_t deadline_ns) {
    prepare();
    open_driver(driver);
    const uint64_t now = monotonic_ns();
    uint64_t until = deadline_ns;
    // Without a pidfd the wait is at most a second: at 5 s, no deadline gives 6 s, while 5.4 s
    // stays.
    if (driver_fd_ < 0 && (until == 0 || until > now + driver_check_ns)) until = now + driver_check_ns;
    timespec left{};
    if (until) left = timespec_of(until > now ? until - now : 0);
    pollfd p{driver_fd_, POLLIN, 0};
    const int n = ppoll(driver_fd_ >= 0 ? &p : nullptr, driver_fd_ >= 0 ? 1 : 0, until ? &left : nullptr, &during_);
    // Only the pidfd can make n positive; a deadline gives 0 and a signal -1.
    if (driver_fd_ >= 0) return n > 0;
    return n == 0 && until != deadline_ns;
}

}  // namespace vk
