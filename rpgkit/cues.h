// The game's folded key reader and its thirteen beeper cues.
#pragma once

#include <cstdint>

#include "platform/mouse.h"

namespace rpgkit {

// c_key, the key reader, by `nani` ("what"): 0 throws away waiting keys,
// waits for one and returns 0x3A00 (up) or 0x3D00 (down) as they are, any
// other key as its character code. Any other `nani`: throws away waiting
// keys and returns 0 without waiting.
int16_t c_key(int16_t nani);

// c_key(0) for a program that reads the mouse (vk::mouse_on): throws away
// waiting keys and mouse events alike, waits for either, and gives a key
// as c_key(0) gives it.
struct CInput {
    bool is_mouse;
    int16_t key;
    vk::Mouse mouse;
};
CInput c_input();

// oto ("sound"): plays cue `ban` ("number", 1-13) and returns when it is
// over. Every call ends with a 1450 Hz tone switched off at once, so a
// number outside 1-13 plays only that.
void oto(int16_t ban);

}  // namespace rpgkit
