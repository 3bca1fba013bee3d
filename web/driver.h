// The page's side of the screen, as the window is on the desktop: it makes
// the screen, starts the family's first program and then looks at the
// screen, types keys and reads the beeper's events while the programs
// sleep. The page's script calls the functions of driver.cpp.
#pragma once

#include "platform/web/programs.h"

namespace vk::web {

// The family's module gives its programs and the one the page starts
// without `program=`.
void family(const Program* programs, std::size_t count, const char* first);

}  // namespace vk::web
