#include "event_wait.h"

#include <poll.h>
#include <pthread.h>

#include "platform/device.h"

namespace vk::viewer {

bool sleep_for_events(int fd, int64_t timeout_ns) {
    static const sigset_t during = [] {  // this thread's mask, which stays as it is set at the start
        sigset_t m;
        pthread_sigmask(SIG_BLOCK, nullptr, &m);
        sigdelset(&m, wake_signal);
        return m;
    }();
    pollfd p{fd, POLLIN, 0};
    const timespec t{static_cast<time_t>(timeout_ns / 1'000'000'000), static_cast<long>(timeout_ns % 1'000'000'000)};
    const int n = ppoll(fd >= 0 ? &p : nullptr, fd >= 0 ? 1 : 0, timeout_ns < 0 ? nullptr : &t, &during);
    return fd < 0 || n != 0;
}

}  // namespace vk::viewer
