// Waiting for something another process does, with a limit: the condition
// is looked at until it holds, never a fixed sleep in its place.
#pragma once

#include <sys/types.h>
#include <time.h>

#include <cstdint>
#include <fstream>
#include <string>

namespace vk_test {

// Whether `holds()` became true within `limit_ms`.
template <typename F>
bool eventually(F holds, int limit_ms = 5000) {
    timespec start{}, now{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    const timespec step{0, 10'000'000};
    while (!holds()) {
        clock_gettime(CLOCK_MONOTONIC, &now);
        if ((now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1'000'000 > limit_ms) return false;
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
