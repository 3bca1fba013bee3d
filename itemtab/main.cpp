/*
 * Hands the command line, this editor's description and itemtab::main to the platform's
 * program_main.
 */
#include "itemtab/itemtab.h"
#include "platform/command_line.h"

namespace {
const vk::About about = {"itemtab", "the item table editor of the role-playing game", vk::Family::rpg};
}

int main(int argc, char** argv) { return vk::program_main(argc, argv, about, itemtab::main); }
