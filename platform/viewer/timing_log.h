// A log of when keys arrived and frames were presented, for the benchmark:
// written only when VK_VIEWER_LOG names a file.
#pragma once

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

namespace vk::viewer {

class TimingLog {
public:
    TimingLog() {
        if (const char* path = std::getenv("VK_VIEWER_LOG"); path && *path) file_ = std::fopen(path, "w");
    }
    ~TimingLog() {
        if (file_) std::fclose(file_);
    }
    TimingLog(const TimingLog&) = delete;
    TimingLog& operator=(const TimingLog&) = delete;

    // One line: a word and up to three numbers.
    void note(const char* what, uint64_t a, uint64_t b = 0, uint64_t c = 0) {
        if (file_) std::fprintf(file_, "%s %" PRIu64 " %" PRIu64 " %" PRIu64 "\n", what, a, b, c);
    }

private:
    std::FILE* file_ = nullptr;
};

}  // namespace vk::viewer
