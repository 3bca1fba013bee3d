#include "mouse.h"

namespace vk::viewer {

namespace {

uint8_t button_bit(uint8_t sdl_button) {
    return sdl_button == SDL_BUTTON_LEFT ? mouse_left : sdl_button == SDL_BUTTON_RIGHT ? mouse_right : 0;
}

uint8_t shift_held() { return (SDL_GetModState() & KMOD_SHIFT) != 0 ? 1 : 0; }

}  // namespace

bool MouseRelay::event(Device& d, const SDL_Event& e, const Window& window) {
    int x = 0, y = 0;
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN: {
            const uint8_t b = button_bit(e.button.button);
            if (b == 0 || e.button.which == SDL_TOUCH_MOUSEID) return true;
            if (!window.screen_pixel(e.button.x, e.button.y, false, x, y)) return true;  // on the black around it
            held_ |= b;
            push_mouse(d, {MouseAct::press, b, shift_held(), 0, static_cast<int16_t>(x), static_cast<int16_t>(y)});
            break;
        }
        case SDL_MOUSEBUTTONUP: {
            const uint8_t b = button_bit(e.button.button);
            if ((held_ & b) == 0) return true;  // pressed off the picture, or before the program read the mouse
            held_ &= static_cast<uint8_t>(~b);
            window.screen_pixel(e.button.x, e.button.y, true, x, y);
            push_mouse(d, {MouseAct::release, b, shift_held(), 0, static_cast<int16_t>(x), static_cast<int16_t>(y)});
            break;
        }
        case SDL_MOUSEMOTION:
            if (!window.screen_pixel(e.motion.x, e.motion.y, held_ != 0, x, y)) return true;
            // Only a move with a button held is a drag; a pixel the pointer
            // is on already is no move.
            if (held_ != 0 && (x != last_x_ || y != last_y_))
                push_mouse(d,
                           {MouseAct::drag, held_, shift_held(), 0, static_cast<int16_t>(x), static_cast<int16_t>(y)});
            break;
        case SDL_MOUSEWHEEL: {
            // A sideways wheel (or a tilt) turns as the wheel does with Shift.
            const bool sideways = e.wheel.y == 0 && e.wheel.x != 0;
            int notches = sideways ? -e.wheel.x : e.wheel.y;
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
            if (notches == 0) return true;
            push_mouse(d,
                       {MouseAct::wheel, 0, static_cast<uint8_t>(sideways ? 1 : shift_held()), 0,
                        static_cast<int16_t>(last_x_), static_cast<int16_t>(last_y_), static_cast<int16_t>(notches)});
            return true;
        }
        default: return false;
    }
    last_x_ = x;
    last_y_ = y;
    return true;
}

}  // namespace vk::viewer
