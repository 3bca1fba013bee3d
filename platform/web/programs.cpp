/*
 * Runs a program of the module by name as if it were a process of its own. set_programs copies
 * each program's listed globals, so it has to come before any program changes them. run_program
 * lays that copy back, puts the name on the stack of running programs and calls main, whose return
 * or thrown ProgramExit gives the status. start_program offers this to the rest of the platform.
 */
#include "platform/web/programs.h"

#include <cstring>
#include <vector>

#include "platform/program_start.h"
#include "platform/screen.h"

namespace vk::web {
namespace {

struct Table {
    const Program* programs = nullptr;
    std::size_t count = 0;
    std::vector<std::vector<unsigned char>> first;  // each program's globals as the module began
    std::vector<std::string> running;               // the programs running now, innermost last
};

Table& table() {
    static Table t;
    return t;
}

void lay_back(const Program& p, const std::vector<unsigned char>& first) {
    std::size_t at = 0;
    // Walks the globals in the order set_programs copied them, since the bytes lie end to end
    // without sizes: after globals of 4 and 8 bytes the next starts at 12.
    for (const Fresh* g = p.globals; g && g->at; ++g) {
        std::memcpy(g->at, first.data() + at, g->size);
        at += g->size;
    }
}

}  // namespace

void set_programs(const Program* programs, std::size_t count) {
    Table& t = table();
    t.programs = programs;
    t.count = count;
    t.first.assign(count, {});
    for (std::size_t i = 0; i < count; ++i)
        for (const Fresh* g = programs[i].globals; g && g->at; ++g) {
            const auto* b = static_cast<const unsigned char*>(g->at);
            t.first[i].insert(t.first[i].end(), b, b + g->size);
        }
}

const std::string& running_program() {
    static const std::string none;
    return table().running.empty() ? none : table().running.back();
}

int run_program(const std::string& name, bool& found) {
    Table& t = table();
    found = false;
    for (std::size_t i = 0; i < t.count; ++i) {
        const Program& p = t.programs[i];
        if (name != p.name) continue;
        found = true;
        lay_back(p, t.first[i]);
        t.running.push_back(name);
        int status = 0;
        {
            const InnerProgram inner;
            try {
                status = p.main();
            } catch (const ProgramExit& e) {
                status = e.status;
            }
        }
        t.running.pop_back();
        // Only the low 8 bits are kept, as a parent's wait sees them: -1 becomes 255 and 256
        // becomes 0.
        return status & 0xFF;
    }
    return -1;
}

}  // namespace vk::web

namespace vk {

// The browser has no other commands than the family's programs.
std::optional<int> start_program(const Command& command) {
    if (command.exe.empty()) return std::nullopt;
    bool found = false;
    const int status = web::run_program(command.exe, found);
    if (!found) return std::nullopt;
    return status;
}

}  // namespace vk
