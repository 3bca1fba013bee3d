// How the program's changes reach the window: rows marked as drawn, and a
// window asleep woken once the program rests or has been busy a while.
#include <signal.h>

#include <algorithm>
#include <ctime>

#include "platform/device.h"

namespace vk {

void mark_rows(Device& d, int page, int top, int bottom) {
    auto& marks = d.marked_rows[page & 1];
    for (int y = std::max(top, 0); y < std::min(bottom, screen_height); ++y)
        marks[y / 32].fetch_or(1u << (y % 32), std::memory_order_release);
}

void take_marked_rows(Device& d, int page, uint32_t (&rows)[row_words]) {
    for (int i = 0; i < row_words; ++i) rows[i] = d.marked_rows[page & 1][i].exchange(0, std::memory_order_acquire);
}

namespace {
void wake_viewer(Device& d) {
    if (d.viewer_asleep.load() == 0) return;
    const uint64_t wakes = d.viewer_wakes_ns.load(), now = monotonic_ns();
    if (wakes >= now && wakes - now <= doing_slack_ns) return;  // it wakes by itself in a moment
    if (d.viewer_asleep.exchange(0) != 0 && d.driver_pid > 0) kill(d.driver_pid, wake_signal);
}

uint64_t thread_cpu_ns() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000u + static_cast<uint64_t>(ts.tv_nsec);
}

// The program's changes so far are shown, and it counts as busy from now.
void show_changes(Device& d) {
    const uint32_t seq = d.seq.load();
    if (d.rested_seq.exchange(seq, std::memory_order_acq_rel) != seq) wake_viewer(d);
}
}  // namespace

void changed(Device& d) {
    d.seq.fetch_add(1);
    // Only a sleeping viewer needs the look at the clocks. The CPU clock is
    // not free to read: its count starts at the first change of a
    // reaction, and is looked at again only once the monotonic clock says
    // it may be time.
    if (d.viewer_asleep.load() == 0) return;
    if (d.busy_since_cpu_ns.load(std::memory_order_relaxed) == 0) {
        d.busy_since_cpu_ns.store(thread_cpu_ns(), std::memory_order_relaxed);
        return;
    }
    if (monotonic_ns() - d.busy_since_ns.load(std::memory_order_relaxed) < progress_ns) return;
    if (thread_cpu_ns() - d.busy_since_cpu_ns.load(std::memory_order_relaxed) < progress_ns) return;
    show_changes(d);
    resumed(d);  // the next progress a while later
}

void rested(Device& d) {
    if (d.shown_col != d.cursor_col || d.shown_row != d.cursor_row) {
        d.shown_col = d.cursor_col;
        d.shown_row = d.cursor_row;
        if (d.cursor_shown) d.seq.fetch_add(1);
    }
    show_changes(d);
}

void resumed(Device& d) {
    d.busy_since_ns.store(monotonic_ns(), std::memory_order_relaxed);
    d.busy_since_cpu_ns.store(0, std::memory_order_relaxed);  // read at its first change
}

bool viewer_may_sleep(Device& d, uint32_t seen, uint64_t until_ns) {
    // Flag first, then look: a rest either comes before the look, or sees the flag.
    d.viewer_wakes_ns.store(until_ns);
    d.viewer_asleep.store(1);
    if (d.rested_seq.load() == seen) return true;
    d.viewer_asleep.store(0);
    return false;
}

}  // namespace vk
