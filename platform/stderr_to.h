// Standard error sent to a file while one lives, the programs started
// meanwhile included: /dev/null hushes what the sound libraries say of a
// missing sound card, and a test reads what a program told there.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace vk {

class StderrTo {
public:
    explicit StderrTo(const std::string& file) : saved_(dup(2)) {
        std::fflush(stderr);
        const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd >= 0) {
            dup2(fd, 2);
            close(fd);
        }
    }
    ~StderrTo() {
        std::fflush(stderr);
        if (saved_ >= 0) {
            dup2(saved_, 2);
            close(saved_);
        }
    }
    StderrTo(const StderrTo&) = delete;
    StderrTo& operator=(const StderrTo&) = delete;

private:
    int saved_;
};

}  // namespace vk
