// Keys and the mouse to the program, and the sound events to the window's audio.
#include <signal.h>

#include "platform/device/parts.h"

namespace vk {

bool push_keys(Device& d, const Key* keys, std::size_t n) {
    DeviceLock l(d);
    // Head and tail run on without being reduced, and their unsigned difference is the fill. With
    // head 250 and tail 260, ten keys are queued, 246 more fit, and the next goes to slot 4.
    if (d.key_tail - d.key_head + n > static_cast<std::size_t>(key_capacity)) return false;
    for (std::size_t i = 0; i < n; ++i) d.keys[d.key_tail++ % key_capacity] = keys[i];
    wake_sleeper(d);
    return true;
}

bool wants_mouse(const Device& d) {
    // In-process tests read the mouse without joining the screen.
    return d.mouse_pid != 0 && (d.program_depth == 0 || d.program_pids[d.program_depth - 1] == d.mouse_pid);
}

bool push_mouse(Device& d, const Mouse& m) {
    DeviceLock l(d);
    if (!wants_mouse(d) || d.mouse_tail - d.mouse_head >= static_cast<uint32_t>(mouse_capacity)) return false;
    d.mice[d.mouse_tail % mouse_capacity] = m;
    // An event stamped 7 came after key 6 and before key 7.
    d.mouse_after[d.mouse_tail % mouse_capacity] = d.key_tail;
    ++d.mouse_tail;
    wake_sleeper(d);
    return true;
}

void wake_sleeper(Device& d) {
    // A pid of 0 would make kill signal the whole process group.
    if (d.sleeper_pid > 0) kill(d.sleeper_pid, wake_signal);
}

void append_event(Device& d, EventKind kind, uint32_t value, uint64_t time_ns) {
    const uint64_t i = d.event_head.load(std::memory_order_relaxed);
    d.events[i % event_capacity] = Event{time_ns, kind, value};
    // The release store comes after the entry is filled, so a reader that acquires the new head
    // sees the whole event.
    d.event_head.store(i + 1, std::memory_order_release);
    if (kind != EventKind::delay) wake_audio(d);
}

void wake_audio(Device& d) {
    d.sound_seq.fetch_add(1);
    if (d.sound_waiters.load() != 0) device_parts::futex_wake(d.sound_seq);
}

void wait_sound(Device& d, uint32_t seen) {
    // Counted before sound_seq is looked at, while wake_audio bumps first and then looks for
    // waiters, so no wake is lost between them.
    d.sound_waiters.fetch_add(1);
    while (d.sound_seq.load() == seen) device_parts::futex_wait(d.sound_seq, seen, 0);
    d.sound_waiters.fetch_sub(1);
}

}  // namespace vk
