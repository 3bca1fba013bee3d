// The mouse, a service of our own (the old machine's programs had none):
// a press, a move with a button held, a release or a turn of the wheel, at
// a pixel of the 640x400 screen. Plain values, as they lie in the device.
#pragma once

#include <cstdint>

#include "keycodes.h"

namespace vk {

enum class MouseAct : uint8_t { press = 0, drag = 1, release = 2, wheel = 3 };

// The buttons, a bit each: a press or release names one, a drag those held.
constexpr uint8_t mouse_left = 1, mouse_right = 2;

struct Mouse {
    MouseAct act;
    uint8_t buttons;
    uint8_t shift;  // 1 while Shift is held
    uint8_t pad = 0;
    int16_t x, y;       // the pixel: 0-639 across, 0-399 down
    int16_t wheel = 0;  // notches turned, away from the user counted positive
};

// What a program that reads the mouse reads: a key or a mouse event.
struct Input {
    bool is_mouse;
    Key key;      // when !is_mouse
    Mouse mouse;  // when is_mouse
};

}  // namespace vk
