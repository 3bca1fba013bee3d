// The browser's sleeps: the program's stack is put aside (Asyncify) and the
// page runs until the deadline or, in a key wait, until it gives a key,
// idle time or the end; then the program goes on where it slept. The page
// draws, sounds and types while the program sleeps, never while it runs.
#include <emscripten.h>

#include "platform/device.h"
#include "platform/key_sleep.h"

namespace vk {
namespace {

// The page's sleep (vkSleep in the page's script): a deadline on the
// monotonic clock in milliseconds (0: none), and whether a key ends it.
EM_ASYNC_JS(void, page_sleep, (double deadline_ms, int key_ends),
            { await Module["vkSleep"](deadline_ms, key_ends != 0); });

double ms_of(uint64_t ns) { return static_cast<double>(ns) / 1e6; }

}  // namespace

// The page wakes a sleeper itself when it gives a key: the signal that does
// it on the desktop is only ignored here.
sigset_t block_wake_signal() {
    signal(wake_signal, SIG_IGN);
    return sigset_t{};
}

void sleep_until(uint64_t deadline_ns) {
    while (monotonic_ns() < deadline_ns) page_sleep(ms_of(deadline_ns), 0);
}

KeySleep::~KeySleep() = default;
KeySleep::KeySleep(KeySleep&& o) noexcept : prepared_(o.prepared_) {}
KeySleep& KeySleep::operator=(KeySleep&& o) noexcept {
    prepared_ = o.prepared_;
    return *this;
}

void KeySleep::prepare() {
    if (prepared_) return;
    block_wake_signal();
    prepared_ = true;
}

// The page never goes while its programs run, so there is no driver to look at.
bool KeySleep::sleep(pid_t, uint64_t deadline_ns) {
    page_sleep(ms_of(deadline_ns), 1);
    return false;
}

}  // namespace vk
