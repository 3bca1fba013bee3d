// The command line of the suite's programs, read in one place: --help and
// --version answer on standard output, --data works in the user's data
// folder (what the menu entries pass), and anything else is a one-line
// usage on standard error with status 2. Without options a program works in
// the current folder, as the old programs did.
#pragma once

#include <string>

namespace vk {

// The folder --data works in: the user's data folder itself (the puzzle
// family), or its rpg/ (the role-playing game's family).
enum class Family { puzzle, rpg };

struct About {
    const char* name;     // as its manual page is named
    const char* summary;  // what it is, in a line
    Family family;
    // The keys, for a program of our own, which no old manual tells: shown
    // by --help before the man page's line. nullptr for the others.
    const char* keys = nullptr;
};

// Reads the command line, moves to the folder it asks for (laying out the
// data folder first) and runs `program`, returning its status.
int program_main(int argc, char** argv, const About& about, int (*program)());

// What --version prints, the tools' too: "NAME (Vesk) VERSION".
std::string version_line(const std::string& name);

}  // namespace vk
