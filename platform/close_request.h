// A SIGTERM to a program on a window (a logout ends every process so, and
// so does `kill`) is the window's close request, as its close button: the
// window holds it while an editor has unsaved edits, and otherwise ends
// the programs on it, each at its next key wait, as a closed window does.
#pragma once

#include "device.h"

namespace vk {

// From now on this program's first SIGTERM goes to the window of `d`
// while it is up; a second one, or one with no window to take it, ends the
// program as before.
void close_on_terminate(Device& d);

}  // namespace vk
