// The program's side of the screen device: attaching to the screen a parent
// made or making one with a window, waiting for keys, and the pacing of
// pauses and polls. The services of console.h and graphics.h stand on it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "device.h"

namespace vk {

// The screen of this program: attached through VK_SCREEN when a parent
// made one, else created with a window. Made on first use. A pause the
// program owes (see pause_ms) is waited out first, so whatever it shows,
// sounds or reads next comes after the pause.
Device& screen();
// The same, the pause still owed: for key_hit, which waits it out in one
// sleep with the polls it pays for.
Device& screen_owing_pause();

// After a child program has ended, however it ended: this program is the
// innermost on the screen again.
void child_ended(Device& d);

// A program run inside this process rather than in one of its own (the
// browser's program start): from its construction it has a state of the
// screen of its own, fresh, as a new process has; its destruction leaves
// the screen as a process's exit does and gives the caller's state back.
struct ProgramScreen;
class InnerProgram {
public:
    InnerProgram();
    ~InnerProgram();
    InnerProgram(const InnerProgram&) = delete;
    InnerProgram& operator=(const InnerProgram&) = delete;

private:
    std::unique_ptr<ProgramScreen> outer_;
};

// For in-process tests: makes `d` this process's screen. A key read that
// finds the queue empty then throws OutOfKeys instead of waiting.
struct OutOfKeys {};
void use_screen(Device& d);
// For in-process tests: keys and mouse events given to the program one at
// a time, each when it waits for one with the queue empty, as a person (or
// the harness) gives them; so a read that first throws waiting keys away
// still gets them.
void feed(const std::vector<Input>& inputs);
// For in-process tests: `look` is called at every pause on that screen,
// with what was drawn before the pause on it, so a test reads each step of
// an animation in turn without racing its clock.
void at_each_pause(std::function<void()> look);

// A screen no one looks at, made this process's screen while it lives: for
// tools that draw with the services and read the result back. A key read
// on it ends the program with a message, as with no window.
class OffScreen {
public:
    OffScreen();
    ~OffScreen();
    OffScreen(const OffScreen&) = delete;
    OffScreen& operator=(const OffScreen&) = delete;
    Device& device() const { return file_.device(); }

private:
    ScreenFile file_;
};

// What a formatted read left of the line typed for it, for the next read,
// as the C library's input buffer over a line-buffered console keeps it.
std::string& typed_ahead();

// Program side of the keyboard. key_hit answers at once when a key is
// queued; else it waits about a millisecond (one virtual millisecond of
// the harness's idle time, blocking when there is none) and answers false.
bool key_hit(Device& d);
Key read_key(Device& d);  // waits for a key and takes it
// Throws away the waiting keys and mouse events.
void flush_keys(Device& d);
// From now on this program reads the mouse: the driver queues it while the
// program is the innermost on the screen.
void read_mouse(Device& d);
// Waits for a key or a mouse event and takes it, the two in the order they came.
Input read_input(Device& d);
// For a program that cannot go on, once its screen says why: waits for a
// new key or the window's close, then ends the program with `status`. With
// no one to type (no window could open) it ends at once.
[[noreturn]] void end_after_key(Device& d, int status);
// Pauses to an absolute deadline; under virtual time it only advances the
// clock. The pause is owed, and waited out by what the program does next.
void pause_ms(Device& d, int ms);
// Appends a tone, pause or beep to the beeper and trace ring, at the time
// it happens: the last pause's deadline when that has just passed, so steps
// of a few milliseconds keep their true lengths.
void post_event(Device& d, EventKind kind, uint32_t value);

}  // namespace vk
