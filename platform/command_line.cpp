/*
 * Turns the arguments into flags first and acts on them only once the whole line is read, so an
 * unknown word returns 2 before any folder is touched. Help and version come before --data and
 * return without running the program. With --data the current directory changes before the
 * program's function is called, so its relative file names resolve there.
 */
#include "command_line.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "data_folder.h"

namespace vk {
namespace {

void print_help(const About& a, const std::string& data) {
    std::printf(
        "Usage: %s [--data]\n"
        "%s: %s.\n"
        "\n"
        "  --data      work in your data folder, %s\n"
        "              (as the menu entry does); a first start lays it out from the\n"
        "              default data, and a file already there is always kept\n"
        "  --help      show this and end\n"
        "  --version   show the version and end\n"
        "\n"
        "%s"
        "Without --data it works in the current folder. Keys, files and exit\n"
        "statuses: man %s\n",
        a.name, a.name, a.summary, data.c_str(), a.keys ? a.keys : "", a.name);
}

// Lays out the data folder and moves into the family's part of it.
void enter_data_folder(const About& a) {
    const std::string defaults = default_data_folder();
    if (defaults.empty()) throw std::runtime_error("the default data is not installed beside the program");
    const std::string folder = user_data_folder();
    lay_out(defaults, folder);
    // With a folder of /d, the rpg family works in /d/rpg and the other in /d itself. The move
    // follows lay_out because on a first start the folder may not exist before it.
    const std::string here = a.family == Family::rpg ? folder + "/rpg" : folder;
    if (chdir(here.c_str()) != 0) throw std::runtime_error(here + ": " + std::strerror(errno));
}

}  // namespace

int program_main(int argc, char** argv, const About& about, int (*program)()) {
    bool help = false, version = false, data = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") help = true;
        else if (arg == "--version") version = true;
        else if (arg == "--data") data = true;
        else {
            std::fprintf(stderr, "%s: %s '%s'; usage: %s [--data] [--help] [--version]\n", about.name,
                         arg.starts_with('-') ? "unknown option" : "unexpected argument", arg.c_str(), about.name);
            return 2;
        }
    }
    if (help || version) {
        std::string folder;
        try {
            folder = user_data_folder();
            if (about.family == Family::rpg) folder += "/rpg";
        } catch (const std::exception&) {
            // Help still has to answer when the folder cannot be worked out, so the variable's
            // name is printed unexpanded in its place.
            folder = about.family == Family::rpg ? "$XDG_DATA_HOME/vesk/rpg" : "$XDG_DATA_HOME/vesk";
        }
        if (help) print_help(about, folder);
        else std::printf("%s\n", version_line(about.name).c_str());
        return 0;
    }
    if (data) {
        try {
            enter_data_folder(about);
        } catch (const std::exception& e) {
            // Ends here instead of going on, since the program would otherwise run in whatever
            // folder it was started from.
            std::fprintf(stderr, "%s: cannot set up the data folder: %s\n", about.name, e.what());
            return 1;
        }
    }
    return program();
}

}  // namespace vk
