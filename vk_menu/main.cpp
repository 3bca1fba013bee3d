/*
 * Hands the menu's main to the platform's program_main, whose result is the exit status.
 */
#include "platform/command_line.h"
#include "vk_menu/menu.h"

namespace {
const vk::About about = {"vk_menu", "the launcher of the Vesk puzzle and its chip editor", vk::Family::puzzle};
}

int main(int argc, char** argv) { return vk::program_main(argc, argv, about, vk_menu::main); }
