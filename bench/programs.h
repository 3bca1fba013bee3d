// The measures of each real program: CPU while it waits for a key, with a
// sound device open and without; start-up; peak memory; and, for the
// programs with a cursor to walk, key-to-screen latency and keys lost.
#pragma once

#include <string>
#include <vector>

#include "session.h"

namespace vkbench {

struct ProgramFigures {
    std::string name;
    double idle_sound = 0, idle_silent = 0;  // % of one core, all its processes
    bool sound_opened = false;               // the window found the sound device
    std::vector<double> startup_ms;
    double peak_mb = 0;
    // Only for programs with a cursor walk.
    bool keyed = false;
    std::vector<double> latency_ms;
    int typed = 0, lost = 0;
};

// Measures `program` in a fresh copy of `data` under `work`; `quit_key`
// ends it from where it waits. Each idle measure lasts `idle_s` seconds.
ProgramFigures measure_program(const vk::xtest::Xvfb& x, const std::string& program, const std::string& quit_key,
                               const fs::path& data, const fs::path& work, int idle_s);

}  // namespace vkbench
