#include "screen.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "close_request.h"
#include "edits.h"
#include "key_sleep.h"
#include "notices.h"
#include "poll_pace.h"
#include "process.h"
#include "window_start.h"

namespace vk {
namespace {

enum class Mode {
    program,    // a real program: waits for keys as long as it takes
    test,       // an in-process test: an empty queue throws OutOfKeys
    offscreen,  // a tool drawing off-screen: a key read is a mistake
};

}  // namespace

// Everything this process knows of its screen, reset as a whole when a
// test or a tool brings a screen of its own.
struct ProgramScreen {
    std::unique_ptr<ScreenFile> file;  // the screen attached or made, when it is ours
    Device* dev = nullptr;
    bool creator = false;
    Mode mode = Mode::program;
    uint64_t last_deadline_ns = 0;   // pace of pause_ms: the deadline of the last pause
    uint64_t owed_until_ns = 0;      // a pause not yet waited out (see pause_ms); 0 when none
    PollPace poll_pace;              // pace of empty key polls
    KeySleep sleep;                  // the sleep of its key waits
    std::string typed_ahead;         // the rest of a line a formatted read left
    std::set<std::string> unsaved;   // the files whose edits are not saved (edits.h)
    std::deque<Input> fed;           // in-process tests: given one at a time, each when the program waits
    int closed_status = 0;           // the program's status when its window is closed
    bool quit_held = false;          // a quit key is held (edits.h)
    bool quit_follows = false;       // the key just taken came while a quit key was held
    std::function<void()> at_pause;  // a test's look at every pause (at_each_pause)
};

namespace {

ProgramScreen& state() {
    static ProgramScreen ps;
    return ps;
}

// Waits out the pause the program owes, on its absolute deadline.
void pay_pause(ProgramScreen& ps) {
    if (!ps.owed_until_ns) return;
    sleep_until(ps.owed_until_ns);
    ps.owed_until_ns = 0;
}

void leave_screen() {
    ProgramScreen& ps = state();
    if (!ps.dev || ps.mode != Mode::program) return;
    Device& d = *ps.dev;
    pay_pause(ps);  // the program ends once its last pause is over
    rested(d);
    {
        DeviceLock l(d);
        if (d.program_depth > 0 && d.program_pids[d.program_depth - 1] == getpid()) --d.program_depth;
        if (d.mouse_pid == getpid()) d.mouse_pid = 0;
    }
    if (ps.creator) {
        creator_ended(d);
        changed(d);
        rested(d);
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
    resumed(d);  // its drawing starts now
    changed(d);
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
    std::exit(state().closed_status);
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

// The title's words changed: the window wakes for them as for a drawing.
void told(Device& d) {
    d.told_seq.fetch_add(1, std::memory_order_release);
    changed(d);
}

// What the program takes from the user (a key; a click, where a program
// reads the mouse) lets a held quit key go: only the very next input may
// confirm it. Called with the device locked.
void input_taken(Device& d) {
    ProgramScreen& ps = state();
    ps.quit_follows = std::exchange(ps.quit_held, false);
    if (ps.quit_follows && d.quit_held_pid == getpid()) {
        d.quit_held_pid = 0;
        told(d);  // the title says it no more
    }
}

Key pop_key(Device& d) {
    input_taken(d);
    Key k = d.keys[d.key_head % key_capacity];
    ++d.key_head;
    d.waiting = 0;
    give(d.state_cv);
    return k;
}

// Whether no one can ever answer a key read on this screen.
bool no_one_types(const Device& d) { return window_failed(d) || state().mode == Mode::offscreen; }

// Sleeps (called locked; unlocked while it sleeps) until `deadline_ns` (0:
// none) or the driver's wake_signal; ends the program if the window went.
void sleep_for_key(Device& d, uint64_t deadline_ns) {
    d.sleeper_pid = getpid();
    unlock_device(d);
    const bool look = state().sleep.sleep(d.driver_pid, deadline_ns);
    lock_device(d);
    d.sleeper_pid = 0;
    if (look) check_window(d);
}

// Blocks (under the lock) until a key, idle time or the window's end.
void block_for_input(Device& d) {
    if (ProgramScreen& ps = state(); ps.mode == Mode::test) {
        if (ps.fed.empty()) throw OutOfKeys{};
        const Input in = ps.fed.front();
        ps.fed.pop_front();
        if (!in.is_mouse) d.keys[d.key_tail++ % key_capacity] = in.key;
        else if (wants_mouse(d) && d.mouse_tail - d.mouse_head < static_cast<uint32_t>(mouse_capacity)) {
            d.mice[d.mouse_tail % mouse_capacity] = in.mouse;
            d.mouse_after[d.mouse_tail++ % mouse_capacity] = d.key_tail;
        }
        return;
    }
    if (no_one_types(d)) no_keyboard(d);
    d.blocked = 1;
    give(d.state_cv);
    sleep_for_key(d, 0);
    d.blocked = 0;
}

}  // namespace

// --- the program's screen -------------------------------------------------

Device& screen() {
    Device& d = screen_owing_pause();
    pay_pause(state());
    return d;
}

Device& screen_owing_pause() {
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
    ps.sleep.prepare();
    std::atexit(leave_screen);
    if (ps.dev->driver == Driver::viewer) close_on_terminate(*ps.dev);
    return *ps.dev;
}

void child_ended(Device& d) {
    {
        DeviceLock l(d);
        for (uint32_t i = 0; i < d.program_depth; ++i)
            if (d.program_pids[i] == getpid()) d.program_depth = i + 1;
        d.waiting = d.blocked = d.mouse_waiting = 0;  // a child killed while it waited left its state
        d.sleeper_pid = 0;
    }
    changed(d);  // the window's title names this program again
}

namespace {
void publish_unsaved();
}  // namespace

InnerProgram::InnerProgram() : outer_(std::make_unique<ProgramScreen>(std::move(state()))) {
    state() = ProgramScreen{};
}

InnerProgram::~InnerProgram() {
    leave_screen();
    state() = std::move(*outer_);
    if (!state().dev) return;
    child_ended(*state().dev);
    // The caller shares the inner program's id: its own edits are told again.
    publish_unsaved();
}

void use_screen(Device& d) {
    ProgramScreen& ps = state();
    ps = ProgramScreen{};
    ps.dev = &d;
    ps.mode = Mode::test;
    resumed(d);
}

void at_each_pause(std::function<void()> look) { state().at_pause = std::move(look); }

OffScreen::OffScreen() : file_(ScreenFile::create(Driver::none, true)) {
    ProgramScreen& ps = state();
    ps = ProgramScreen{};
    ps.dev = &file_.device();
    ps.mode = Mode::offscreen;
}

OffScreen::~OffScreen() { state() = ProgramScreen{}; }

std::string& typed_ahead() { return state().typed_ahead; }

void feed(const std::vector<Input>& inputs) {
    ProgramScreen& ps = state();
    ps.fed.insert(ps.fed.end(), inputs.begin(), inputs.end());
}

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
    if (ps.mode == Mode::program && !d.virtual_time && !ps.owed_until_ns && !key_queued_now(d) && !d.closed.load() &&
        d.cursor_col == d.shown_col && d.cursor_row == d.shown_row && ps.poll_pace.prepaid(doings(d)))
        return false;
    // A key there is answered once the pause owed is over; an empty poll
    // is where a reaction ends.
    if (key_queued_now(d)) pay_pause(ps);
    else rested(d);
    DeviceLock l(d);
    if (d.closed.load()) window_closed(d);
    if (key_queued(d) && !ps.owed_until_ns) {
        ps.poll_pace.key(monotonic_ns());
        return true;
    }
    if (!key_queued(d)) begin_waiting(d);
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
    // The polls are paid from the end of the pause owed, in one wait with it.
    const uint64_t now = monotonic_ns(), paused_to = ps.owed_until_ns;
    ps.owed_until_ns = 0;
    uint64_t deadline = paused_to;  // with a key there (come just now), only the pause
    if (!key_queued(d)) deadline = std::max(ps.poll_pace.empty_poll(std::max(now, paused_to), doings(d)), paused_to);
    // The window may wake by itself for the doing its cycle foretells.
    d.doing_due_ns.store(!key_queued(d) && ps.poll_pace.foretold() ? deadline : 0);
    // A key ends the wait, but not before the pause is over.
    bool waited = false;
    for (uint64_t t = now; t < deadline; t = monotonic_ns()) {
        if (key_queued(d) && t >= paused_to) break;
        sleep_for_key(d, key_queued(d) ? paused_to : deadline == PollPace::until_key ? 0 : deadline);
        waited = true;
        if (d.closed.load()) window_closed(d);
    }
    if (waited) resumed(d);
    if (!key_queued(d)) return false;
    d.doing_due_ns.store(0);  // a key came first
    ps.poll_pace.key(monotonic_ns());
    return true;
}

namespace {

// Waits (under the lock) until a key is queued, or a mouse event too when
// `mouse` is set.
void wait_for_input(Device& d, bool mouse) {
    bool waited = false;
    while (!key_queued(d) && !(mouse && mouse_queued(d))) {
        if (d.closed.load()) window_closed(d);
        begin_waiting(d);
        if (d.virtual_time && d.idle_ms > 0) {  // time passes while it waits
            d.virtual_ns.fetch_add(uint64_t{d.idle_ms} * 1'000'000);
            d.idle_ms = 0;
        }
        block_for_input(d);
        waited = true;
    }
    if (waited) resumed(d);
}

}  // namespace

Key read_key(Device& d) {
    if (!key_queued_now(d)) rested(d);  // a read that waits ends a reaction; one with a key there does not
    DeviceLock l(d);
    wait_for_input(d, false);
    return pop_key(d);
}

void read_mouse(Device& d) {
    DeviceLock l(d);
    d.mouse_pid = getpid();
    d.mouse_head = d.mouse_tail;  // what came for another program is not this one's
}

Input read_input(Device& d) {
    if (!key_queued_now(d) && !mouse_queued(d)) rested(d);
    DeviceLock l(d);
    d.mouse_waiting = 1;
    wait_for_input(d, true);
    d.mouse_waiting = 0;
    // The mouse event first when every key queued before it has been taken.
    const uint32_t i = d.mouse_head % mouse_capacity;
    if (mouse_queued(d) && static_cast<int32_t>(d.mouse_after[i] - d.key_head) <= 0) {
        ++d.mouse_head;
        d.waiting = 0;
        give(d.state_cv);
        return {true, {}, d.mice[i]};
    }
    return {false, pop_key(d), {}};
}

void flush_keys(Device& d) {
    DeviceLock l(d);
    d.key_head = d.key_tail;
    // Clicks and wheel turns go where waiting keys go; of a drag under way
    // its latest place and its release stay, so what it paints still
    // reaches where the pointer went.
    Mouse kept[2];
    int n = 0;
    for (uint32_t i = d.mouse_head; i != d.mouse_tail; ++i) {
        const Mouse& m = d.mice[i % mouse_capacity];
        if (m.act == MouseAct::drag) {
            kept[0] = m;
            n = 1;
        } else if (m.act == MouseAct::release && n > 0) {
            kept[1] = m;
            n = 2;
        }
    }
    d.mouse_head = d.mouse_tail;
    for (int k = 0; k < n; ++k) {
        d.mice[d.mouse_tail % mouse_capacity] = kept[k];
        d.mouse_after[d.mouse_tail++ % mouse_capacity] = d.key_tail;
    }
}

void end_after_key(Device& d, int status) {
    ProgramScreen& ps = state();
    if (ps.mode == Mode::program && no_one_types(d)) std::exit(status);
    ps.closed_status = status;
    flush_keys(d);  // keys typed before the message was shown do not take it away
    read_key(d);
    std::exit(status);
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
    rested(d);
    post_event(d, EventKind::delay, static_cast<uint32_t>(ms));
    ProgramScreen& ps = state();
    if (ps.at_pause) ps.at_pause();
    const uint64_t len = static_cast<uint64_t>(ms) * 1'000'000;
    if (d.virtual_time) {
        d.virtual_ns.fetch_add(len);
        DeviceLock l(d);
        d.idle_ms = d.idle_ms > static_cast<uint32_t>(ms) ? d.idle_ms - static_cast<uint32_t>(ms) : 0;
        return;
    }
    // Absolute deadlines: a run of short pauses keeps its total length even
    // when one wake-up comes late. A pace lost by more than a step restarts.
    pay_pause(ps);
    const uint64_t now = monotonic_ns();
    uint64_t& deadline = ps.last_deadline_ns;
    uint64_t start = deadline;
    if (start == 0 || now > start + 3'000'000 || start > now + 1'000'000'000) start = now;
    deadline = start + len;
    // The pause is owed, not slept: the next service the program calls
    // waits it out before it acts (screen()), and an empty key poll waits
    // it out in one sleep with the polls it pays for, so the game's blink,
    // a pause and then its polls, costs one wake-up, not two.
    ps.owed_until_ns = deadline;
    if (ps.mode != Mode::program) pay_pause(ps);
    resumed(d);
}

// --- unsaved edits and the title's notices (edits.h, notices.h) -------------

namespace {

// The title's words reach a window only from a program on a screen; a
// tool drawing off-screen has none to tell.
Device* told_screen() {
    const ProgramScreen& ps = state();
    return ps.dev && ps.mode != Mode::offscreen ? ps.dev : nullptr;
}

void publish_unsaved() {
    Device* d = told_screen();
    if (!d) return;
    const int32_t now = state().unsaved.empty() ? 0 : getpid();
    if (d->unsaved_pid.exchange(now) != now) told(*d);
}

void let_quit_go(Device& d) {
    ProgramScreen& ps = state();
    if (!ps.quit_held) return;
    ps.quit_held = false;
    DeviceLock l(d);
    if (d.quit_held_pid == getpid()) d.quit_held_pid = 0;
    told(d);
}

// How long a notice shows: notice_ns, or for tests whose check of a real
// window must outlast a slow machine, VK_NOTICE_MS.
uint64_t notice_length() {
    static const uint64_t ns = [] {
        const char* ms = std::getenv("VK_NOTICE_MS");
        return ms && *ms ? std::strtoull(ms, nullptr, 10) * 1'000'000 : notice_ns;
    }();
    return ns;
}

void tell(NoticeRank rank, const std::string& text) {
    Device* d = told_screen();
    if (!d) return;
    const uint64_t now = device_now_ns(*d);
    {
        DeviceLock l(*d);
        const bool showing = d->notice_rank != 0 && now < d->notice_until_ns;
        if (showing && d->notice_rank > static_cast<uint32_t>(rank)) return;
        d->notice_rank = static_cast<uint32_t>(rank);
        d->notice_until_ns = now + notice_length();
        std::snprintf(d->notice, sizeof d->notice, "%s", text.c_str());
        told(*d);
    }
}

}  // namespace

void edits_unsaved(const char* file) {
    state().unsaved.insert(file);
    publish_unsaved();
}

void edits_saved(const char* file) {
    state().unsaved.erase(file);
    publish_unsaved();
    if (state().unsaved.empty())
        if (Device* d = told_screen()) let_quit_go(*d);
}

bool quit_key(const char* name) {
    ProgramScreen& ps = state();
    Device* d = told_screen();
    if (ps.unsaved.empty() || ps.quit_follows || !d) return true;
    ps.quit_held = true;
    {
        DeviceLock l(*d);
        d->quit_held_pid = getpid();
        std::snprintf(d->quit_key, sizeof d->quit_key, "%s", name);
        told(*d);
    }
    return false;
}

void notice_saved(std::string_view names) { tell(NoticeRank::saved, "saved " + std::string(names)); }

void notice_not_saved(std::string_view name, std::string_view reason) {
    tell(NoticeRank::failure, std::string(name) + " not saved: " + std::string(reason));
}

void notice_kept(std::string_view name, std::string_view kept) {
    tell(NoticeRank::kept, std::string(name) + " changed elsewhere: that version kept as " + std::string(kept));
}

void notice_cannot_read(std::string_view name, std::string_view reason) {
    tell(NoticeRank::failure, "cannot read " + std::string(name) + ": " + std::string(reason));
}

}  // namespace vk
