// The command line of vkchip: export, import, palette and the usage text.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace vkchip {

extern const char* const usage_text;

// Runs one command on the process's screen, which it draws chips on
// off-screen. Returns the exit status: 0 done, 1 failed with nothing
// written, 2 a wrong command line.
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace vkchip
