// Running a program as from a shell with no desktop: no display to open a
// window on and no screen to attach to.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "tests/support/files.h"

namespace vk_test {

// Runs `program` in the current folder, standard input empty, for at most
// 30 seconds; its exit status (-1 when it did not exit), and what it wrote
// on standard error in `err` (left in the folder as no_display_err.txt).
inline int run_without_display(const std::string& program, std::string& err) {
    const std::string cmd = "timeout 30 env -u DISPLAY -u WAYLAND_DISPLAY -u VK_SCREEN " + program +
                            " </dev/null >/dev/null 2>no_display_err.txt";
    const int status = std::system(cmd.c_str());
    err = read_file("no_display_err.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace vk_test
