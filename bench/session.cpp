/*
 * Starts a program as a child process and watches it from outside, through the screen it shares,
 * the /proc entries of its processes and the log its window writes. The constructor returns once
 * the window is found and the program waits for a key; each press ends in that same wait, so the
 * next key starts from a settled screen. The screen's change count links what is seen live to the
 * log's lines. The log is read after quit has waited for both processes, so start-up time is
 * worked out last.
 */
#include "session.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace vkbench {
namespace {

const std::string bin = VK_BIN_DIR;

// The kernel ends each argument with a zero byte, so spaces inside one do no harm. A process that
// is gone gives an empty list.
std::vector<std::string> cmdline_of(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::vector<std::string> out;
    for (std::string a; std::getline(in, a, '\0');) out.push_back(a);
    return out;
}

std::vector<std::string> with(std::vector<std::string> env, const vk::xtest::Xvfb& x, const fs::path& log,
                              const fs::path& frames) {
    env.push_back("DISPLAY=" + x.display());
    env.push_back("VK_VIEWER_LOG=" + log.string());
    // The window at its first size, its settings kept apart from the user's.
    env.push_back("XDG_CONFIG_HOME=" + (log.parent_path() / "config").string());
    if (!frames.empty()) env.push_back("VK_VIEWER_FRAMES=" + frames.string());
    return env;
}

// A number after `key` in a /proc file of lines "key: number ...".
uint64_t field_of(const fs::path& file, const std::string& key) {
    // The key must start the line and include its colon: "voluntary_ctxt_switches:" then passes
    // over the "nonvoluntary_ctxt_switches:" line. A missing file or key reads as 0.
    std::ifstream in(file);
    for (std::string l; std::getline(in, l);)
        if (l.starts_with(key)) return std::strtoull(l.c_str() + key.size(), nullptr, 10);
    return 0;
}

uint32_t key_tail(vk::Device& d) {
    vk::DeviceLock l(d);
    return d.key_tail;
}

}  // namespace

std::vector<uint8_t> shown_page(const vk::Device& d) {
    const auto& p = d.page[d.visual_page % vk::page_count];
    return std::vector<uint8_t>(&p[0][0], &p[0][0] + sizeof p);
}

fs::path fresh_copy(const fs::path& data, const fs::path& dir) {
    // Everything in `dir` goes first, an earlier run's log included, so it must hold nothing worth
    // keeping. Subfolders of `data` are not copied.
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const auto& f : fs::directory_iterator(data))
        if (f.is_regular_file()) fs::copy_file(f.path(), dir / f.path().filename());
    return dir;
}

// The game: a piece is a 16-dot cell at (x + 10, y + 1); the cursor is
// drawn over the piece at its cell. A move redraws the cell it left and
// draws the cursor on the new one, and an idle blink touches only the
// cursor's cell, so the cells that changed tell whether the key moved it.
bool cell_changed(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, Pos c) {
    for (int row = 0; row < 16; ++row) {
        // One byte a dot: cell (10, 10) has its top left dot at (320, 176), so row 0 starts at 176
        // * 640 + 320 = 112960.
        const std::size_t at = static_cast<std::size_t>((16 * (c.y + 1) + row) * vk::screen_width + 16 * (c.x + 10));
        if (std::memcmp(a.data() + at, b.data() + at, 16) != 0) return true;
    }
    return false;
}

bool vesk_cursor_moved(const vk::Device& d, const std::vector<uint8_t>& before, Pos from, Pos to) {
    const auto now = shown_page(d);
    // A change in a third cell means the key did more than move the cursor. The old cell proves
    // nothing, since a blink alone can change it, so the answer rests on the new one.
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < 20; ++y)
            if (Pos c{x, y}; c != from && c != to && cell_changed(before, now, c)) return false;
    return cell_changed(before, now, to);
}

std::vector<pid_t> children_of(pid_t pid) {
    std::vector<pid_t> out;
    std::error_code ec;
    // Linux lists a child under the thread that started it, so every thread is asked. With `ec`, a
    // process that has just ended gives no children instead of an exception.
    for (const auto& t : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream in(t.path() / "children");
        for (pid_t c; in >> c;) out.push_back(c);
    }
    return out;
}

bool gone(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(in, stat)) return true;
    // The name in brackets may itself hold spaces or brackets, so the state letter is found from
    // the last one: in "12 (a) b) S 1" it is the S.
    const auto end = stat.rfind(')');
    return end == std::string::npos || end + 2 >= stat.size() || stat[end + 2] == 'Z' || stat[end + 2] == 'X';
}

uint64_t cpu_ns(pid_t pid) {
    uint64_t total = 0;
    std::error_code ec;
    for (const auto& t : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream in(t.path() / "schedstat");
        uint64_t ns = 0;
        in >> ns;
        total += ns;
    }
    return total;
}

std::vector<pid_t> process_tree(pid_t root) {
    std::vector<pid_t> out{root};
    // The list grows while it is walked, so an index is used: push_back may move the elements and
    // would break an iterator.
    for (std::size_t i = 0; i < out.size(); ++i)
        for (pid_t c : children_of(out[i])) out.push_back(c);
    return out;
}

uint64_t sleeps(pid_t pid) {
    uint64_t total = 0;
    std::error_code ec;
    for (const auto& t : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec))
        total += field_of(t.path() / "status", "voluntary_ctxt_switches:");
    return total;
}

double pss_mb(pid_t pid) {
    return static_cast<double>(field_of("/proc/" + std::to_string(pid) + "/smaps_rollup", "Pss:")) / 1024.0;
}

std::vector<LogLine> read_log(const fs::path& file) {
    std::vector<LogLine> out;
    std::ifstream in(file);
    // Reading stops at the first entry that does not parse and keeps those before it. A log not
    // yet created gives an empty list, so callers can poll.
    for (LogLine l; in >> l.what >> l.a >> l.b >> l.c;) out.push_back(l);
    return out;
}

double quantile(std::vector<double> v, double q) {
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    // Of 5 values, q = 0.5 takes index 2, the middle one; q = 1 would give index 5 and is held to
    // 4.
    return v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size())))];
}

Session::Session(const vk::xtest::Xvfb& x, const std::string& program, const fs::path& dir,
                 const std::vector<std::string>& env)
    : Session(x, program, dir, env, fs::path()) {}

// Members are set up in the order the class declares them: `log_` must come before `program_`,
// whose environment names it, and the clock must be read before the process starts.
Session::Session(const vk::xtest::Xvfb& x, const std::string& program, const fs::path& dir,
                 const std::vector<std::string>& env, const fs::path& frames)
    : x_(x), name_(program), log_(dir / (program + ".log")), started_ns_(vk::monotonic_ns()),
      program_(std::vector<std::string>{bin + "/" + program}, with(env, x, log_, frames), dir.string()) {
    // The window is the program's child; its argument names the screen.
    for (int i = 0; i < 20000 && !screen_; ++i) {
        if (gone(pid())) throw std::runtime_error(program + " ended at start: " + program_.error_text());
        for (pid_t c : children_of(pid())) {
            // A child that has forked but not yet become the viewer still shows its parent's
            // command line; it fails this test and is looked at again next round.
            const auto args = cmdline_of(c);
            if (args.size() == 2 && args[0].ends_with("/vkview")) {
                viewer_ = c;
                screen_ = std::make_unique<vk::ScreenFile>(vk::ScreenFile::attach(args[1]));
            }
        }
        usleep(200);
    }
    if (!screen_) throw std::runtime_error(program + " opened no window");
    first_wait_seq_ = until_waiting(10000);
    vk::xtest::XClient xc(x.display());
    for (int i = 0; i < 500 && !(window_ = xc.find_window(program, viewer_)); ++i) usleep(10'000);
    if (!window_) throw std::runtime_error("no window titled " + program);
    // Keys are typed without naming a window, so they go to whichever has the focus.
    vk::xtest::xdotool(x.display(), "windowfocus --sync " + std::to_string(window_));
}

Session::~Session() {
    // After quit the process has been reaped and its number may belong to another, so no signal is
    // sent.
    if (!ended_) kill(pid(), SIGTERM);  // its window follows it
}

uint32_t Session::until_waiting(int limit_ms) {
    // Five rounds of 200 microseconds make one millisecond of the limit.
    for (int i = 0; i < limit_ms * 5; ++i) {
        {
            vk::Device& d = device();
            vk::DeviceLock l(d);
            // Both tests and the count are taken under one lock, so they describe the same moment.
            // `waiting` alone could still be set with a key queued.
            if (d.waiting && d.key_head == d.key_tail) return d.seq.load();
        }
        if (gone(pid())) throw std::runtime_error(name_ + " ended: " + program_.error_text());
        usleep(200);
    }
    throw std::runtime_error(name_ + " did not come back to wait for a key");
}

void Session::type(const std::string& key) {
    if (vk::xtest::xdotool(x_.display(), "key " + key) != 0) throw std::runtime_error("xdotool could not type " + key);
}

uint32_t Session::press(const std::string& key, int limit_ms) {
    // The tail is read before typing. Going straight to until_waiting could find the wait from
    // before the key and return too early.
    const uint32_t tail = key_tail(device());
    type(key);
    for (int t = 0; key_tail(device()) == tail; ++t) {
        if (t == 25000) throw std::runtime_error("the key " + key + " never reached " + name_);
        usleep(200);
    }
    return until_waiting(limit_ms);
}

std::vector<LogLine> Session::quit(const std::string& key) {
    if (key.empty()) kill(pid(), SIGTERM);
    // A key the program threw away (the game's does, while a pass runs) is typed again.
    for (int tries = 0; !key.empty() && !gone(pid()); ++tries) {
        if (tries == 5) throw std::runtime_error(name_ + " did not end on the key " + key);
        type(key);
        // Each try gets about a second, and after five the run fails.
        for (int i = 0; i < 200 && !gone(pid()); ++i) usleep(5'000);
    }
    program_.wait();
    ended_ = true;
    // The window can outlive the program for a moment; its log is read once it has gone, or after
    // some five seconds.
    for (int i = 0; i < 500 && !gone(viewer_); ++i) usleep(10'000);
    return read_log(log_);
}

double Session::pss_mb() const {
    double mb = 0;
    for (pid_t p : process_tree(pid())) mb += vkbench::pss_mb(p);
    return mb;
}

Idle Session::idle(int seconds) const {
    // Both readings cover this one list. A process that came or went would spoil the differences,
    // so the tree is compared again at the end.
    const std::vector<pid_t> all = process_tree(pid());
    struct Reading {
        uint64_t cpu = 0, sleeps = 0, program_sleeps = 0, ns = 0;
    };
    auto read = [&] {
        Reading r;
        for (pid_t p : all) {
            r.cpu += cpu_ns(p);
            const uint64_t s = sleeps(p);
            r.sleeps += s;
            if (p != viewer_) r.program_sleeps += s;
        }
        r.ns = vk::monotonic_ns();
        return r;
    };
    const Reading a = read();
    sleep(static_cast<unsigned>(seconds));
    const Reading b = read();
    if (process_tree(pid()) != all) throw std::runtime_error(name_ + " started or ended processes while it waited");
    const double s = static_cast<double>(b.ns - a.ns) / 1e9;
    // For example, 50 ms of CPU over 10 s is 0.5 percent, and 100 more sleeps are 10 wake-ups a
    // second.
    return {100.0 * static_cast<double>(b.cpu - a.cpu) / static_cast<double>(b.ns - a.ns),
            static_cast<double>(b.sleeps - a.sleeps) / s, static_cast<double>(b.program_sleeps - a.program_sleeps) / s};
}

void Session::full_screen() {
    vk::xtest::XClient xc(x_.display());
    const auto screen = xc.size(xc.root());
    type("alt+Return");
    for (int i = 0; i < 500; ++i) {
        if (xc.size(window_) == screen) {
            until_waiting();
            return;
        }
        usleep(10'000);
    }
    const auto [w, h] = xc.size(window_);
    throw std::runtime_error(name_ + "'s window did not go full screen: " + std::to_string(w) + "x" +
                             std::to_string(h));
}

double Session::startup_ms(const std::vector<LogLine>& log) const {
    // A "shown" line: the state was already in the last frame presented.
    uint64_t last_frame = 0;
    // If the first wait was at count 40, a frame at 41 gives its own time, while a frame at 38
    // followed by "shown" at 40 gives that earlier frame's time. NAN means neither was logged.
    for (const LogLine& l : log) {
        const bool complete = l.b >= first_wait_seq_;
        if (l.what == "frame" && complete) return static_cast<double>(l.a - started_ns_) / 1e6;
        if (l.what == "frame") last_frame = l.a;
        if (l.what == "shown" && complete && last_frame) return static_cast<double>(last_frame - started_ns_) / 1e6;
    }
    return NAN;
}

}  // namespace vkbench
