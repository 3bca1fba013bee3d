// Starting another program of the suite from a running one, as the
// launcher's system("vesk.exe") does: on the same screen, the caller
// waiting until it ends. On the desktop it is a child process; in the
// browser, the program's main in the same module.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vk {

// A command line given to system(): its words, and the program its first
// word names when that ends in ".exe" (any case), without it; "" else.
struct Command {
    std::string text;
    std::vector<std::string> words;
    std::string exe;
};

// Runs the command on this program's screen and waits for it: its exit
// status, or nullopt when it could not be started.
std::optional<int> start_program(const Command& command);

}  // namespace vk
