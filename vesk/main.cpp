/*
 * Hands the arguments, the description and the game's entry function to program_main, whose result
 * becomes the exit status.
 */
#include "platform/command_line.h"
#include "vesk/vesk.h"

namespace {
const vk::About about = {"vesk", "a tile-clearing puzzle: remove groups of touching pieces of one kind",
                         vk::Family::puzzle};
}

int main(int argc, char** argv) { return vk::program_main(argc, argv, about, vesk::main); }
