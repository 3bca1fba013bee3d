// The page's side of the screen, as the window is on the desktop: it makes
// the screen, starts the family's first program and then looks at the
// screen, types keys and reads the beeper's events while the programs
// sleep. The page's script calls the functions of driver.cpp.
#pragma once

#include <string>

#include "platform/web/programs.h"

namespace vk::web {

// A file of the family that the page takes as an upload, and its check:
// "" when its loader takes the file at `path` whole, else why not.
struct FileCheck {
    const char* name;
    std::string (*check)(const std::string& path);
};

// The family's module gives its programs, the one the page starts without
// `program=`, and the files it takes as uploads.
void family(const Program* programs, std::size_t count, const char* first, const FileCheck* checks,
            std::size_t check_count);

}  // namespace vk::web
