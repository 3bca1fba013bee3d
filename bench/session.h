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
// The times a process's threads have gone to sleep so far: each sleep ends
// in one wake-up. Being put aside for another process is not counted.
uint64_t sleeps(pid_t pid);
// The process and all its descendants.
std::vector<pid_t> process_tree(pid_t root);
// The process's proportional share of memory (PSS: its own pages, and each
// shared page divided among the processes that map it), in MB.
double pss_mb(pid_t pid);
double quantile(std::vector<double> v, double q);
// The log a window or the reference wrote.
std::vector<LogLine> read_log(const fs::path& file);

// What a program's processes did while it waited for a key.
struct Idle {
    double cpu_percent = 0;      // of one core, all its processes
    double wakeups = 0;          // a second, all their threads
    double program_wakeups = 0;  // a second, the program's own, its window's left out
};

class Session {
public:
    // Starts `program` (a file of the build's bin folder) in `dir`, with
    // extra environment settings, and waits until its window is up and the
    // program first waits for a key.
    Session(const vk::xtest::Xvfb& x, const std::string& program, const fs::path& dir,
            const std::vector<std::string>& env);
    // The same, the window writing every frame it sends to `frames`.
    Session(const vk::xtest::Xvfb& x, const std::string& program, const fs::path& dir,
            const std::vector<std::string>& env, const fs::path& frames);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    pid_t pid() const { return program_.pid(); }
    pid_t viewer() const { return viewer_; }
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
    // The memory of the program's processes together, as PSS, in MB.
    double pss_mb() const;
    // Its processes' CPU and wake-ups over `seconds` of waiting.
    Idle idle(int seconds) const;
    // Types Alt+Enter and waits until the window covers the screen.
    void full_screen();

private:
    const vk::xtest::Xvfb& x_;
    std::string name_;
    fs::path log_;
    uint64_t started_ns_;
    vk::xtest::Process program_;
    pid_t viewer_ = -1;
    unsigned long window_ = 0;
    std::unique_ptr<vk::ScreenFile> screen_;
    uint32_t first_wait_seq_ = 0;
    bool ended_ = false;
};

}  // namespace vkbench
