#include "close_request.h"

#include <signal.h>

#include <atomic>

namespace vk {
namespace {

Device* screen_of_term = nullptr;
struct sigaction before_term {};
volatile sig_atomic_t term_passed_on = 0;

// The window is the creator's child: were it gone, it would linger as the
// creator's zombie, so its number is never another process's.
void on_term(int sig) {
    Device* d = screen_of_term;
    if (!term_passed_on && d && d->viewer_state.load() == static_cast<uint32_t>(ViewerState::ready) &&
        !d->closed.load() && d->driver_pid > 0 && kill(d->driver_pid, SIGTERM) == 0) {
        term_passed_on = 1;
        return;
    }
    // As before this program was on a window: its own handler, or the end.
    sigaction(sig, &before_term, nullptr);
    raise(sig);
}

}  // namespace

void close_on_terminate(Device& d) {
    screen_of_term = &d;
    struct sigaction sa {};
    sa.sa_handler = on_term;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, &before_term);
}

}  // namespace vk
