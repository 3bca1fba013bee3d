// Waiting for something another process does, with a limit: the condition
// is looked at until it holds, never a fixed sleep in its place.
#pragma once

#include <time.h>

#include <cstdint>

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

}  // namespace vk_test
