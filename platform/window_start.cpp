// The desktop's window: a program that made the screen starts the window
// program (vkview) beside it and waits until it has a window or gave up.
#include "window_start.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "device.h"
#include "process.h"

extern char** environ;

namespace vk {
namespace {

// How long a program gives its window to open; a setting only tests change.
constexpr uint64_t window_open_ns = 10'000'000'000;
constexpr const char* window_open_env = "VK_WINDOW_OPEN_MS";

uint64_t window_open_limit_ns() {
    const char* ms = std::getenv(window_open_env);
    return ms && *ms ? std::strtoull(ms, nullptr, 10) * 1'000'000 : window_open_ns;
}

}  // namespace

// Starts the window program beside this one and waits until it has a
// window or has given up.
void start_viewer(Device& d, const std::string& screen_path) {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (!(display && *display) && !(wayland && *wayland)) {
        viewer_failed(d, "no display to open a window on (DISPLAY is not set)");
        return;
    }
    const std::string viewer = helper_path("vkview");
    if (access(viewer.c_str(), X_OK) != 0) {
        viewer_failed(d, "the window program " + viewer + " is missing");
        return;
    }
    pid_t pid = 0;
    char* argv[] = {const_cast<char*>(viewer.c_str()), const_cast<char*>(screen_path.c_str()), nullptr};
    if (posix_spawn(&pid, viewer.c_str(), nullptr, nullptr, argv, environ) != 0) {
        viewer_failed(d, "the window program could not be started");
        return;
    }
    set_driver_pid(d, pid);
    const uint64_t limit = window_open_limit_ns(), give_up = monotonic_ns() + limit;
    while (monotonic_ns() < give_up) {
        if (d.viewer_state.load() != static_cast<uint32_t>(ViewerState::starting)) return;
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            if (d.viewer_state.load() == static_cast<uint32_t>(ViewerState::starting))
                viewer_failed(d, "the window program ended before it opened a window");
            return;
        }
        usleep(1000);
    }
    if (d.viewer_state.load() != static_cast<uint32_t>(ViewerState::starting)) return;
    // A window stuck on its way up (one a window manager never maps) would
    // outlive the program that gave up on it.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    char why[96];
    std::snprintf(why, sizeof why, "the window did not open within %g seconds", static_cast<double>(limit) / 1e9);
    viewer_failed(d, why);
}

}  // namespace vk
