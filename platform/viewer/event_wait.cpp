#include "event_wait.h"

#include <poll.h>
#include <pthread.h>

#include "platform/device.h"
#include "platform/key_sleep.h"

namespace vk::viewer {
namespace {

// The signals taken only in the sleep: the program's wake, and SIGTERM and
// SIGINT, which SDL turns into its quit event (a close request). Taken
// while the window draws, they would leave that event behind a sleep that
// nothing else may end.
const int sleep_signals[] = {wake_signal, SIGTERM, SIGINT};

sigset_t during;  // the mask of the sleep

}  // namespace

void block_sleep_signals() {
    during = block_wake_signal();
    sigset_t more;
    sigemptyset(&more);
    for (int s : sleep_signals) sigaddset(&more, s);
    pthread_sigmask(SIG_BLOCK, &more, nullptr);
    for (int s : sleep_signals) sigdelset(&during, s);
}

bool sleep_for_events(int fd, int64_t timeout_ns) {
    pollfd p{fd, POLLIN, 0};
    const timespec t{static_cast<time_t>(timeout_ns / 1'000'000'000), static_cast<long>(timeout_ns % 1'000'000'000)};
    const int n = ppoll(fd >= 0 ? &p : nullptr, fd >= 0 ? 1 : 0, timeout_ns < 0 ? nullptr : &t, &during);
    return fd < 0 || n != 0;
}

}  // namespace vk::viewer
