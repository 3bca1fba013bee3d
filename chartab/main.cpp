/*
 * Hands chartab::main and the about record to vk::program_main, whose result becomes the exit
 * status.
 */
#include "chartab/chartab.h"
#include "platform/command_line.h"

namespace {
const vk::About about = {"chartab", "the character table editor of the role-playing game", vk::Family::rpg};
}

int main(int argc, char** argv) { return vk::program_main(argc, argv, about, chartab::main); }
