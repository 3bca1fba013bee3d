#include "screen.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <set>
#include <string>

#include "close_request.h"
#include "edits.h"
#include "poll_pace.h"
#include "process.h"

extern char** environ;

namespace vk {
namespace {

// How often a waiting program looks for a window that died without closing.
constexpr uint64_t window_check_ns = 1'000'000'000;

enum class Mode {
    program,    // a real program: waits for keys as long as it takes
    test,       // an in-process test: an empty queue throws OutOfKeys
    offscreen,  // a tool drawing off-screen: a key read is a mistake
};

// Everything this process knows of its screen, reset as a whole when a
// test or a tool brings a screen of its own.
struct ProgramScreen {
    std::unique_ptr<ScreenFile> file;  // the screen attached or made, when it is ours
    Device* dev = nullptr;
    bool creator = false;
    Mode mode = Mode::program;
    uint64_t last_deadline_ns = 0;   // pace of pause_ms: the deadline of the last pause
    PollPace poll_pace;              // pace of empty key polls
    uint64_t window_checked_ns = 0;  // when a poll last looked for a lost window
    std::string typed_ahead;         // the rest of a line a formatted read left
    std::set<std::string> unsaved;   // the files whose edits are not saved (edits.h)
};

ProgramScreen& state() {
    static ProgramScreen ps;
    return ps;
}

void leave_screen() {
    ProgramScreen& ps = state();
    if (!ps.dev || ps.mode != Mode::program) return;
    Device& d = *ps.dev;
    publish_cursor(d);
    {
        DeviceLock l(d);
        if (d.program_depth > 0 && d.program_pids[d.program_depth - 1] == getpid()) --d.program_depth;
    }
    if (ps.creator) {
        creator_ended(d);
        changed(d);
        notify(d);
        ps.file->remove();
    }
}

void join_screen(Device& d) {
    DeviceLock l(d);
    if (d.program_depth < max_programs) {
        d.program_pids[d.program_depth] = getpid();
        std::snprintf(d.program_names[d.program_depth], sizeof d.program_names[0], "%s", program_name().c_str());
        ++d.program_depth;
    }
    changed(d);
}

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
    for (int i = 0; i < 10000; ++i) {
        if (d.viewer_state.load() != static_cast<uint32_t>(ViewerState::starting)) return;
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            if (d.viewer_state.load() == static_cast<uint32_t>(ViewerState::starting))
                viewer_failed(d, "the window program ended before it opened a window");
            return;
        }
        usleep(1000);
    }
    // A window stuck on its way up (one a window manager never maps) would
    // outlive the program that gave up on it.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    viewer_failed(d, "the window did not open within 10 seconds");
}

// A read that can never be answered: no window and no harness. Called
// with the device locked.
[[noreturn]] void no_keyboard(Device& d) {
    const char* why = d.viewer_error[0]          ? d.viewer_error
                      : d.driver == Driver::none ? "this screen is drawn off-screen"
                                                 : "no window is open";
    std::fprintf(stderr,
                 "%s: no keyboard to read: %s.\n"
                 "Run it in a desktop session, under Xvfb (xvfb-run), or headless with vkrun.\n",
                 program_name().c_str(), why);
    unlock_device(d);  // called locked; the exit handlers lock it again
    std::exit(1);
}

// Ends the program when its window has gone; called with the device locked.
[[noreturn]] void window_closed(Device& d) {
    unlock_device(d);  // the exit handlers lock it again
    std::exit(0);
}

// The window program or the harness died without closing (a display gone,
// a driver killed): the programs on it end as if the window had been
// closed. A dead one may linger as a zombie of its parent.
bool driver_lost(const Device& d) { return d.driver_pid > 0 && !running(d.driver_pid); }

void check_window(Device& d) {
    if (d.closed.load() || driver_lost(d)) window_closed(d);
}

// Marks that the program found the queue empty (under the lock).
void begin_waiting(Device& d) {
    if (d.waiting) return;
    d.waiting = 1;
    give(d.state_cv);
}

Key pop_key(Device& d) {
    Key k = d.keys[d.key_head % key_capacity];
    ++d.key_head;
    d.waiting = 0;
    give(d.state_cv);
    return k;
}

// Whether no one can ever answer a key read on this screen.
bool no_one_types(const Device& d) { return window_failed(d) || state().mode == Mode::offscreen; }

// Blocks (under the lock) until a key, idle time or the window's end.
void block_for_input(Device& d) {
    if (state().mode == Mode::test) throw OutOfKeys{};
    if (no_one_types(d)) no_keyboard(d);
    d.blocked = 1;
    give(d.state_cv);
    if (!wait_locked(d, d.key_cv, monotonic_ns() + window_check_ns)) check_window(d);
    d.blocked = 0;
}

}  // namespace

// --- the program's screen -------------------------------------------------

Device& screen() {
    ProgramScreen& ps = state();
    if (ps.dev) return *ps.dev;
    try {
        if (const char* path = std::getenv(screen_env); path && *path) {
            ps.file = std::make_unique<ScreenFile>(ScreenFile::attach(path));
        } else {
            ps.file = std::make_unique<ScreenFile>(ScreenFile::create(Driver::viewer, false));
            ps.creator = true;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", program_name().c_str(), e.what());
        std::exit(1);
    }
    ps.dev = &ps.file->device();
    join_screen(*ps.dev);  // named before the window opens, so its title is right from the first frame
    if (ps.creator) {
        setenv(screen_env, ps.file->path().c_str(), 1);
        start_viewer(ps.file->device(), ps.file->path());
    }
    std::atexit(leave_screen);
    if (ps.dev->driver == Driver::viewer) close_on_terminate(*ps.dev);
    return *ps.dev;
}

void child_ended(Device& d) {
    {
        DeviceLock l(d);
        for (uint32_t i = 0; i < d.program_depth; ++i)
            if (d.program_pids[i] == getpid()) d.program_depth = i + 1;
        d.waiting = d.blocked = 0;  // a child killed while it waited left its state
    }
    changed(d);  // the window's title names this program again
}

void use_screen(Device& d) {
    ProgramScreen& ps = state();
    ps = ProgramScreen{};
    ps.dev = &d;
    ps.mode = Mode::test;
}

OffScreen::OffScreen() : file_(ScreenFile::create(Driver::none, true)) {
    ProgramScreen& ps = state();
    ps = ProgramScreen{};
    ps.dev = &file_.device();
    ps.mode = Mode::offscreen;
}

OffScreen::~OffScreen() { state() = ProgramScreen{}; }

std::string& typed_ahead() { return state().typed_ahead; }

// --- keys -----------------------------------------------------------------

namespace {
// What the program showed, sounded or paused: its moves tell the pace of
// its polls (see PollPace).
uint64_t doings(const Device& d) { return change_count(d) + d.event_head.load(std::memory_order_acquire); }
}  // namespace

bool key_hit(Device& d) {
    ProgramScreen& ps = state();
    // Most polls of a foretold cycle were paid for by the wait at its
    // start: they only look for a key, with no lock and no clock.
    if (ps.mode == Mode::program && !d.virtual_time && !key_queued_now(d) && !d.closed.load() &&
        d.cursor_col == d.shown_col && d.cursor_row == d.shown_row && ps.poll_pace.prepaid(doings(d)))
        return false;
    publish_cursor(d);
    DeviceLock l(d);
    if (d.closed.load()) window_closed(d);
    if (key_queued(d)) {
        ps.poll_pace.key(monotonic_ns());
        resumed(d);
        return true;
    }
    begin_waiting(d);
    if (d.virtual_time && ps.mode != Mode::offscreen) {
        while (!key_queued(d) && d.idle_ms == 0) {
            block_for_input(d);
            if (d.closed.load()) window_closed(d);
        }
        if (key_queued(d)) return true;
        --d.idle_ms;
        d.virtual_ns.fetch_add(1'000'000);
        return false;
    }
    if (ps.mode != Mode::program) return false;
    if (no_one_types(d)) no_keyboard(d);
    const uint64_t now = monotonic_ns();
    const uint64_t deadline = ps.poll_pace.empty_poll(now, doings(d));
    if (deadline == 0) return false;
    if (now >= ps.window_checked_ns + window_check_ns) {
        ps.window_checked_ns = now;
        check_window(d);
    }
    while (!key_queued(d) && wait_locked(d, d.key_cv, deadline)) {}
    resumed(d);
    if (!key_queued(d)) return false;
    ps.poll_pace.key(monotonic_ns());
    return true;
}

Key read_key(Device& d) {
    publish_cursor(d);
    DeviceLock l(d);
    while (!key_queued(d)) {
        if (d.closed.load()) window_closed(d);
        begin_waiting(d);
        if (d.virtual_time && d.idle_ms > 0) {  // time passes while it waits
            d.virtual_ns.fetch_add(uint64_t{d.idle_ms} * 1'000'000);
            d.idle_ms = 0;
        }
        block_for_input(d);
    }
    resumed(d);
    return pop_key(d);
}

void flush_keys(Device& d) {
    DeviceLock l(d);
    d.key_head = d.key_tail;
}

// --- time and events ---------------------------------------------------------

void post_event(Device& d, EventKind kind, uint32_t value) {
    const uint64_t now = device_now_ns(d);
    const uint64_t last = state().last_deadline_ns;
    const bool on_pace = !d.virtual_time && last != 0 && now >= last && now - last < 3'000'000;
    append_event(d, kind, value, on_pace ? last : now);
}

void pause_ms(Device& d, int ms) {
    if (ms < 0) ms = 0;
    publish_cursor(d);
    post_event(d, EventKind::delay, static_cast<uint32_t>(ms));
    const uint64_t len = static_cast<uint64_t>(ms) * 1'000'000;
    if (d.virtual_time) {
        d.virtual_ns.fetch_add(len);
        DeviceLock l(d);
        d.idle_ms = d.idle_ms > static_cast<uint32_t>(ms) ? d.idle_ms - static_cast<uint32_t>(ms) : 0;
        return;
    }
    // Absolute deadlines: a run of short pauses keeps its total length even
    // when one wake-up comes late. A pace lost by more than a step restarts.
    const uint64_t now = monotonic_ns();
    uint64_t& deadline = state().last_deadline_ns;
    uint64_t start = deadline;
    if (start == 0 || now > start + 3'000'000 || start > now + 1'000'000'000) start = now;
    deadline = start + len;
    const timespec ts = timespec_of(deadline);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {}
    resumed(d);
}

// --- unsaved edits (edits.h) -------------------------------------------------

namespace {
void publish_unsaved() { screen().unsaved_pid.store(state().unsaved.empty() ? 0 : getpid()); }
}  // namespace

void edits_unsaved(const char* file) {
    state().unsaved.insert(file);
    publish_unsaved();
}

void edits_saved(const char* file) {
    state().unsaved.erase(file);
    publish_unsaved();
}

}  // namespace vk
