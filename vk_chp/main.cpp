/*
 * Passes the editor's own main as a function to program_main, which gets the arguments and
 * supplies the exit status.
 */
#include "platform/command_line.h"
#include "vk_chp/vk_chp.h"

namespace {
const vk::About about = {"vk_chp", "the chip editor of the Vesk puzzle: its piece pictures and colours",
                         vk::Family::puzzle};
}

int main(int argc, char** argv) { return vk::program_main(argc, argv, about, vk_chp::main); }
