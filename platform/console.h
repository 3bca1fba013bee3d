// The console services under their old names: the 80x25 Shift-JIS text
// screen over the graphics, the keyboard, the beeper, pauses and child
// programs. Program code names them through this namespace, so the C
// library's own printf, scanf and system stay usable beside them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "keycodes.h"
#include "mouse.h"

namespace vk {

void gotoxy(int column, int row);
// Writes at the text position: wraps at column 80, scrolls at row 25,
// sounds BEL, obeys "\e[2J", "\e[>5l" and "\e[>5h".
int printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void clrscr();
// Where the text position would stand once `text` (printable characters)
// were written at (column, row), as printf moves it; false, and the two
// left as they are, when writing it would scroll the screen. For a program
// that must keep within the screen what it writes.
bool text_end(std::string_view text, int& column, int& row);
void textcursor(int shown);

// The line editor at the text position: echoes, takes Backspace, takes the
// line on Enter. A number read takes one number from the rest of the last
// line or from new lines (an empty one keeps it waiting) and leaves what
// follows for the next read; it returns 1 when it read one, and text that
// is no number keeps the old value and is thrown away with its line. The
// number is taken as the files' numbers are: clamped to 32 bits into an
// int, its low 16 bits into a 16-bit field, however long it is.
int scanf(const char* format, int* value);
int scanf(const char* format, int16_t* value);
// "%s": one word, empty lines skipped, the rest of its line thrown away,
// cut on a character boundary to fit `size` bytes with its terminating NUL.
int scanf(const char* format, char* word, std::size_t size);
template <std::size_t N>
int scanf(const char* format, char (&word)[N]) {
    return scanf(format, word, N);
}

// The line editor for a prompt of our own programs, beside the old scanf:
// the line as typed (Enter alone gives ""), or false when Esc leaves it.
bool prompt_line(std::string& line);

int kbhit();
int getch();
// 0: waits for a key and returns its 16-bit code; 3: throws away every
// waiting key and returns 0.
int pc98key(int function);

// The mouse, for a program that asks for it (the others never see it):
// mouse_on() once, then input() waits for a key or a mouse event. pc98key(3)
// throws waiting mouse events away with the keys.
void mouse_on();
Input input();

void sound(int hertz);
void nosound();
void delay(int milliseconds);

// Runs a command line and waits for it. A first word ending in ".exe" runs
// the program of that name (without ".exe") beside this one, on the same
// screen; anything else goes to /bin/sh -c.
int system(const char* command);

// The seed for a program that seeds its random generator from the clock:
// the time of day, or the fixed seed a test run asks for.
unsigned time_seed();

}  // namespace vk
