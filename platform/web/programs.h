// The programs of the browser's module: one family's table, given by its
// module, and the program start that runs one of them on the page's screen.
#pragma once

#include <cstddef>
#include <string>

#include "platform/web/program_exit.h"

namespace vk::web {

// A program's plain globals (its tables), kept as the module began and laid
// back before each start, as a new process finds them.
struct Fresh {
    void* at;
    std::size_t size;
};

template <class T>
constexpr Fresh fresh(T& global) {
    return {&global, sizeof global};
}

struct Program {
    const char* name;
    int (*main)();
    const Fresh* globals;  // ended by {nullptr, 0}
};

// The family's programs; the module gives them once, before any runs.
void set_programs(const Program* table, std::size_t count);

// Runs `name`'s main on the page's screen as a new process would: its
// globals fresh, its own state of the screen, its exit coming back here.
// Its exit status; -1, `found` false, when the family has no such program.
int run_program(const std::string& name, bool& found);

// The program running now, innermost ("" before the first).
const std::string& running_program();

}  // namespace vk::web
