// A look at a roster line before chr_pload takes it: chr_pload ends the
// program on a line whose check number does not fit, so an editor that
// must not lose its work asks here first.
#pragma once

#include <cstdint>

#include "rpgkit/character.h"

namespace rpgkit {

enum class Check {
    fits,     // the line asked for reads whole, and no line up to it fails its check number
    no_file,  // "chrpara.dat" is missing, or is no regular file
    no_line,  // the roster ends before the line (or the line is below 0)
    bad,      // a line up to it fails its check number, as chr_pload would end the program on
    damaged,  // the line asked for cannot be read (or holds items too many): chr_pload leaves the slot
};

struct RosterCheck {
    Check result;
    int16_t line;  // the line that failed (bad) or is not there (no_line), else the one asked for
    data d;        // what was read of that line: its name for a message
};

// Reads the roster as chr_pload(nani, ...) reads it, every line up to
// `nani` checked, and tells how it went; never ends the program.
RosterCheck chr_check(int16_t nani);

}  // namespace rpgkit
