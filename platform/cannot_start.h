// A program that cannot start without one of its data files: it says so on
// its own text screen, in the suite's glyphs and its Japanese, so that a
// user who started it from a menu or the launcher sees why.
#pragma once

#include <string>

namespace vk {

// Clears the text screen and writes there what is wrong with `file` (it is
// missing, a folder, no file, or cannot be read, and why) and how to get
// the default files (`program --data`, or the folder `make play` lays out);
// the title says "cannot read FILE: REASON". Then it waits for a key or the
// window's close, and ends the program with `status`. The caller has beeped
// and told standard error first, as the program always did.
[[noreturn]] void cannot_start(const std::string& program, const std::string& file, int status);

}  // namespace vk
