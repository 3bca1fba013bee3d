// What the drivers ask of the screen and tell it: their own state, the
// program's, and who is on the screen.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/device.h"

namespace vk {

void set_driver_pid(Device& d, int pid) { d.driver_pid = pid; }

void grant_idle(Device& d, int ms) {
    if (ms <= 0) return;
    DeviceLock l(d);
    // A grant adds to what is left of the last one, and it is made before the wake and under the
    // lock, so the woken program finds it.
    d.idle_ms += static_cast<uint32_t>(ms);
    wake_sleeper(d);
}

bool program_waits(Device& d) {
    DeviceLock l(d);
    // A queued mouse event counts only if the present wait takes mouse events; otherwise the
    // program can still be waiting with one in the queue.
    if (key_queued(d) || (mouse_queued(d) && d.mouse_waiting) || !d.waiting) return false;
    // On the real clock an empty poll is enough. Under virtual time, a program granted 50 ms is
    // not waiting until it blocks with idle_ms back at 0.
    return !d.virtual_time || (d.blocked && d.idle_ms == 0);
}

void wait_program_state(Device& d, int timeout_ms) {
    DeviceLock l(d);
    // The deadline is on the monotonic clock even under virtual time.
    wait_locked(d, d.state_cv, monotonic_ns() + static_cast<uint64_t>(timeout_ms) * 1'000'000);
}

void close_screen(Device& d) {
    // Set before the wake, so the woken program finds the screen closed.
    d.closed.store(1);
    DeviceLock l(d);
    wake_sleeper(d);
}

void viewer_ready(Device& d) { d.viewer_state.store(static_cast<uint32_t>(ViewerState::ready)); }

void viewer_failed(Device& d, const std::string& why) {
    // The reason, cut to 255 bytes, is written before the state that announces it.
    std::snprintf(d.viewer_error, sizeof d.viewer_error, "%s", why.c_str());
    d.viewer_state.store(static_cast<uint32_t>(ViewerState::failed));
}

bool window_failed(const Device& d) {
    return d.driver == Driver::viewer && d.viewer_state.load() == static_cast<uint32_t>(ViewerState::failed);
}

void creator_ended(Device& d) { d.creator_done.store(1); }

std::string innermost_program(const Device& d) {
    const uint32_t depth = d.program_depth;
    if (depth == 0 || depth > static_cast<uint32_t>(max_programs)) return "";
    const char* name = d.program_names[depth - 1];
    return std::string(name, strnlen(name, sizeof d.program_names[0]));
}

namespace {

bool on_screen(const Device& d, int32_t pid) {
    // A depth beyond the table is cut to its size, and a pid of 0 or below matches no program, so
    // a field that says "none" gives false.
    const uint32_t depth = std::min(d.program_depth, static_cast<uint32_t>(max_programs));
    for (uint32_t i = 0; pid > 0 && i < depth; ++i)
        if (d.program_pids[i] == pid) return true;
    return false;
}

}  // namespace

bool edits_unsaved(const Device& d) { return on_screen(d, d.unsaved_pid.load()); }

ProgramNotice program_notice(Device& d) {
    const uint64_t now = device_now_ns(d);
    DeviceLock l(d);
    ProgramNotice n;
    // A held quit key goes before any notice, and until_ns then stays 0.
    if (on_screen(d, d.quit_held_pid)) {
        n.held = true;
        n.text = "unsaved edits: " + std::string(d.quit_key, strnlen(d.quit_key, sizeof d.quit_key)) +
                 " again quits without saving";
    } else if (d.notice_rank != 0 && now < d.notice_until_ns) {
        n.text.assign(d.notice, strnlen(d.notice, sizeof d.notice));
        n.until_ns = d.notice_until_ns;
    }
    return n;
}

std::string marked_program(const Device& d) { return (edits_unsaved(d) ? "* " : "") + innermost_program(d); }

std::string screen_title(Device& d) {
    if (innermost_program(d).empty()) return "";
    // program_notice takes the lock itself, so callers come here without it.
    const ProgramNotice n = program_notice(d);
    return marked_program(d) + (n.text.empty() ? "" : " - " + n.text);
}

// A program that died at its prompt left its number behind: it is no longer on the screen.
bool reads_line(const Device& d) {
    const int32_t pid = d.line_pid.load();
    // INT32_MIN has no positive counterpart, so negating it would overflow.
    return pid != INT32_MIN && on_screen(d, pid < 0 ? -pid : pid);
}

void input_method_on(Device& d) {
    int32_t pid = d.line_pid.load();
    // Turns 1234 into -1234 only if the prompt is still the one just read; one that ended or
    // changed meanwhile is left alone.
    if (pid > 0) d.line_pid.compare_exchange_strong(pid, -pid);
}

bool input_method_is_on(const Device& d) { return d.line_pid.load() < 0 && reads_line(d); }

}  // namespace vk
