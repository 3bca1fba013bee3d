// The window's mouse to the device: SDL's presses, moves with a button
// held, releases and wheel turns, at pixels of the 640x400 screen. Only a
// program that reads the mouse gets them (push_mouse refuses the rest).
#pragma once

#include <SDL.h>

#include <cstdint>

#include "platform/device.h"
#include "window.h"

namespace vk::viewer {

class MouseRelay {
public:
    // Whether `e` is a mouse event; it is passed on when it is.
    bool event(Device& d, const SDL_Event& e, const Window& window);

private:
    uint8_t held_ = 0;             // the buttons pressed on the picture and not released
    int last_x_ = 0, last_y_ = 0;  // the pixel the pointer was last on
};

}  // namespace vk::viewer
