// vkrun's commands, one a line: what a line asks for, or why vkrun cannot
// run it.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace vk {

enum class Verb {
    keys,
    burst,
    wait,
    idle,
    text,
    row,
    pixels,
    palette,
    cursor,
    trace,
    png,
    status,
    title,
    click,
    drag,
    wheel
};

struct Command {
    Verb verb;
    std::string text;    // keys and burst: the keys; png: the file
    int number = 0;      // idle: milliseconds; row: the text row; wheel: the notches
    int at[4] = {};      // click: x y; drag: x1 y1 x2 y2 (pixels of the screen)
    bool other = false;  // click: the right button; wheel: with Shift
};

// A line that is no command vkrun runs; the message says why.
struct CommandError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The command of a line without its line end: a word, then after one blank
// its argument. Throws CommandError for an unknown word, a missing or
// wrong argument (`idle -5`, `row 4x`, `row 26`, `png` alone, `click 640
// 0`, `drag 1 2 3`) and an
// argument to a command that takes none (`wait now`; blanks are none).
Command parse_command(std::string_view line);

}  // namespace vk
