// Waiting for something another process does, with a limit: the condition
// is looked at until it holds, never a fixed sleep in its place.
#pragma once

#include <sys/types.h>
#include <time.h>

#include <cstdint>
#include <fstream>
#include <string>

namespace vk_test {

// The monotonic clock in milliseconds (<chrono> does not build with the
// Shift-JIS literals).
inline int64_t monotonic_ms() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t{t.tv_sec} * 1000 + t.tv_nsec / 1'000'000;
}

// Whether `holds()` became true within `limit_ms`; the default is one a
// starved core never reaches for a condition that comes.
template <typename F>
bool eventually(F holds, int limit_ms = 20000) {
    const int64_t limit = monotonic_ms() + limit_ms;
    const timespec step{0, 10'000'000};
    while (!holds()) {
        if (monotonic_ms() > limit) return false;
        nanosleep(&step, nullptr);
    }
    return true;
}

// The times process `pid` went to sleep so far (its voluntary context
// switches), -1 when it is gone: a sign that it waits, and how often it woke.
inline long sleeps_of(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string l; std::getline(in, l);)
        if (l.starts_with("voluntary_ctxt_switches:")) return std::stol(l.substr(24));
    return -1;
}

}  // namespace vk_test
