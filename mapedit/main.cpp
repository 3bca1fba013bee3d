/*
 * Entry point of the map editor: it hands the command line, a description with the key help, and
 * the editor's own main to the platform's program_main, whose result becomes the exit status.
 */
#include "mapedit/mapedit.h"
#include "platform/command_line.h"

namespace {
// Adjacent literals join into one string, so every line carries its own \n and no commas stand
// between them. The "thousand steps" repeats history_size (1000) by hand: a change there needs one
// here.
const char* const keys =
    "Keys on the map:\n"
    "  8 2 4 6      move the cursor a cell     cursor up/down  a screen up/down\n"
    "  Space        paint with the pen         7 / 9   the previous / next chip\n"
    "  g            take the cell's chip       -       fill the area of its chip\n"
    "  k            the chip sheet             m       the whole map, to jump\n"
    "  b ... b      fill the rectangle between two corners with the pen\n"
    "  v ... v      copy the rectangle between two corners as the stamp\n"
    "  p / P        press the stamp at the cursor / with its characters and warps\n"
    "  c / x        place a character (by name) / remove it\n"
    "  f            refresh every placed character from chrpara.dat by name\n"
    "  w            set a warp point on the cell\n"
    "  t            the lists: things, warp points, the six numbers\n"
    "  #            the grid over the view on / off\n"
    "  u / r        undo / redo (a thousand steps)\n"
    "  s / l / n    save (Enter: under its number) / load / a new map\n"
    "  a            quit                       Esc     leaves a prompt\n"
    "The mouse: a click moves the cursor, a drag paints, a right click takes\n"
    "the chip, the wheel scrolls (with Shift sideways); a click picks in the\n"
    "chip sheet, the lists, the roster and the whole map.\n"
    "\n";
// The values are matched to vk::About by position, so their order matters.
const vk::About about = {"mapedit", "the map editor of the role-playing game", vk::Family::rpg, keys};
}  // namespace

// mapedit::main is passed, not called here; it takes no parameters, so argc and argv go to
// program_main alone. Unqualified, the name would mean this function.
int main(int argc, char** argv) { return vk::program_main(argc, argv, about, mapedit::main); }
