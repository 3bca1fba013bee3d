// The clocks: the machine's monotonic one, or the harness's virtual time.
#include <ctime>

#include "platform/device.h"

namespace vk {

uint64_t monotonic_ns() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000u + static_cast<uint64_t>(ts.tv_nsec);
}

timespec timespec_of(uint64_t ns) {
    return timespec{static_cast<time_t>(ns / 1000000000u), static_cast<long>(ns % 1000000000u)};
}

uint64_t device_now_ns(const Device& d) { return d.virtual_time ? d.virtual_ns.load() : monotonic_ns(); }

}  // namespace vk
