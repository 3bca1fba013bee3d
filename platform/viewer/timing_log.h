// A log of when keys arrived and frames were presented, for the benchmark:
// written only when VK_VIEWER_LOG names a file. When VK_VIEWER_FRAMES names
// one too, the pixels of every frame sent go there, so the benchmark sees
// what each frame showed.
#pragma once

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/device.h"
#include "shown_screen.h"

namespace vk::viewer {

class TimingLog {
public:
    TimingLog() {
        if (const char* path = std::getenv("VK_VIEWER_LOG"); path && *path) file_ = std::fopen(path, "w");
        if (const char* path = std::getenv("VK_VIEWER_FRAMES"); path && *path) frames_ = std::fopen(path, "wb");
    }
    ~TimingLog() {
        if (file_) std::fclose(file_);
        if (frames_) std::fclose(frames_);
    }
    TimingLog(const TimingLog&) = delete;
    TimingLog& operator=(const TimingLog&) = delete;

    void flush() {
        if (file_) std::fflush(file_);
    }

    // One line: a word and up to three numbers.
    void note(const char* what, uint64_t a, uint64_t b = 0, uint64_t c = 0) {
        if (file_) std::fprintf(file_, "%s %" PRIu64 " %" PRIu64 " %" PRIu64 "\n", what, a, b, c);
    }

    // The `n` areas of the frame just sent, for each "frame" line: their
    // number, then for each its left, top, right and bottom, and its rows
    // of pixels, all in 32-bit words.
    void frame(const uint32_t* pixels, const Area* areas, int n) {
        if (!frames_ || n == 0) return;
        const int32_t count = n;
        std::fwrite(&count, sizeof count, 1, frames_);
        for (const Area* a = areas; a != areas + n; ++a) {
            const int32_t box[4] = {a->left, a->top, a->right, a->bottom};
            std::fwrite(box, sizeof box, 1, frames_);
            for (int y = a->top; y < a->bottom; ++y)
                std::fwrite(pixels + y * screen_width + a->left, sizeof *pixels,
                            static_cast<std::size_t>(a->right - a->left), frames_);
        }
    }

private:
    std::FILE* file_ = nullptr;
    std::FILE* frames_ = nullptr;
};

}  // namespace vk::viewer
