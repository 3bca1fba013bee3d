// The measures of each real program: CPU and wake-ups while it waits for a
// key, with a sound device open and without; start-up beside a bare SDL
// window's; memory; what a key that moves a cursor costs; and, for the
// programs with a cursor to walk, in a
// window and at full screen, key-to-frame latency, keys lost and the frames
// that showed half a move.
#pragma once

#include <string>
#include <vector>

#include "session.h"

namespace vkbench {

// A walk of the cursor, key by key.
struct WalkFigures {
    std::vector<double> latency_ms;  // key to the first frame showing all its effect
    int typed = 0, lost = 0;
    int holes = 0;        // frames that showed neither the old cursor nor the new
    double frame_ms = 0;  // the display's frame, as the window took it
    double pss_mb = 0;    // the program's memory at the walk's end
};

// What each of the keys that moved the cursor cost.
struct KeyCost {
    std::vector<double> wakeups;        // the program's own, its window's left out
    std::vector<double> cpu_ms;         // the program's and its window's
    std::vector<double> window_cpu_ms;  // of that, the window's
};

struct ProgramFigures {
    std::string name;
    Idle idle_sound, idle_silent;
    bool sound_opened = false;                     // the window found the sound device
    std::vector<double> startup_ms, reference_ms;  // the program's, and the bare window's beside it
    double pss_mb = 0;
    bool keyed = false;  // only for programs with a cursor walk
    WalkFigures window, full_screen;
    KeyCost key_cost;  // none for a program without a cursor
};

// The measures of one program that do not need a desktop: `program` in
// fresh copies of `data` under `work`; `quit_key` ends it from where it
// waits. Each idle measure lasts `idle_s` seconds.
ProgramFigures measure_program(const vk::xtest::Xvfb& x, const std::string& program, const std::string& quit_key,
                               const fs::path& data, const fs::path& work, int idle_s);
// The cursor walk of `program` at full screen, on an X server with a
// window manager (which grants the size).
WalkFigures measure_full_screen(const vk::xtest::Xvfb& x, const std::string& program, const std::string& quit_key,
                                const fs::path& data, const fs::path& work);
// Whether `program` has a cursor the benchmark walks.
bool walked(const std::string& program);
// Whether `program` has a cursor that 2 and 8 move, whose key cost is measured.
bool has_cursor(const std::string& program);

}  // namespace vkbench
