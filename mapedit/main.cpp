/*
 * Starts the map editor through vk::program_main, whose result becomes the exit status.
 */
#include "mapedit/mapedit.h"
#include "platform/command_line.h"

namespace {
const vk::About about = {"mapedit", "the map editor of the role-playing game", vk::Family::rpg};
}

int main(int argc, char** argv) { return vk::program_main(argc, argv, about, mapedit::main); }
