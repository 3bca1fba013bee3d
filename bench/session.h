// One run of a real program of the suite in its window on the benchmark's
// X server: its processes, its screen (attached beside the window, to see
// when it waits and what it shows) and the window's timing log.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/device.h"
#include "xvfb.h"

namespace vkbench {

namespace fs = std::filesystem;

// A line of the window's timing log: "key" (time, the screen's change
// count as the key went in), "frame" (time presented, change count drawn),
// "shown" (time, a change count whose changes the last frame already
// showed), "audio" (rate).
struct LogLine {
    std::string what;
    uint64_t a, b, c;
};

// A cell of a grid on the screen.
struct Pos {
    int x, y;
    bool operator==(const Pos&) const = default;
};

// The graphics page the screen shows, 640 x 400 colour numbers.
std::vector<uint8_t> shown_page(const vk::Device& d);
// A folder `dir` holding a fresh copy of the files in `data`.
fs::path fresh_copy(const fs::path& data, const fs::path& dir);

// Whether the game's cursor moved from `from` to `to` since the page `before`.
bool vesk_cursor_moved(const vk::Device& d, const std::vector<uint8_t>& before, Pos from, Pos to);

std::vector<pid_t> children_of(pid_t pid);
// A process that has ended, whether or not its parent has reaped it.
bool gone(pid_t pid);
// CPU time of a process's threads so far, in nanoseconds.
uint64_t cpu_ns(pid_t pid);
// The process and all its descendants.
std::vector<pid_t> process_tree(pid_t root);
// The largest resident size the process has had, in MB.
double peak_mb(pid_t pid);
double quantile(std::vector<double> v, double q);

class Session {
public:
    // Starts `program` (a file of the build's bin folder) in `dir`, with
    // extra environment settings, and waits until its window is up and the
    // program first waits for a key.
    Session(const vk::xtest::Xvfb& x, const std::string& program, const fs::path& dir,
            const std::vector<std::string>& env);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    pid_t pid() const { return program_.pid(); }
    vk::Device& device() const { return screen_->device(); }
    // From exec to the first frame, in the window's `log`, that shows the
    // screen the program first waited at.
    double startup_ms(const std::vector<LogLine>& log) const;

    // The program waits for a key with none queued; the screen's change
    // count then. Throws when it does not within `limit_ms`.
    uint32_t until_waiting(int limit_ms = 5000);
    // Types an X key (an xdotool key name) into the window.
    void type(const std::string& key);
    // Types a key, waits until the window has handed it over and the
    // program has taken it and waits again; the change count then.
    uint32_t press(const std::string& key, int limit_ms = 5000);
    // Types `key`, which ends the program (or, with no key, ends it by a
    // signal), and waits until the program and its window have ended; the
    // window's log then.
    std::vector<LogLine> quit(const std::string& key);
    // The peak memory of the program's processes together, in MB.
    double peak_mb() const;
    // Its processes' CPU over `seconds` of waiting, as a share of one core.
    double idle_percent(int seconds) const;

private:
    const vk::xtest::Xvfb& x_;
    std::string name_;
    fs::path log_;
    uint64_t started_ns_;
    vk::xtest::Process program_;
    pid_t viewer_ = -1;
    std::unique_ptr<vk::ScreenFile> screen_;
    uint32_t first_wait_seq_ = 0;
    bool ended_ = false;
};

}  // namespace vkbench
