// What a program's exit throws in the browser, caught by its program start.
// It includes nothing, so exit.cpp can define the C library's exit beside it.
#pragma once

namespace vk::web {

struct ProgramExit {
    int status;
};

}  // namespace vk::web
