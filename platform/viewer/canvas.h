// The window's pixels and how they reach the display, all in software: on
// X11 an image sent with Xlib, with no wait for the server; on Wayland
// shared-memory buffers at the screen's own pixel density; elsewhere SDL's
// window surface. The window scales the frame into them.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>

#include "geometry.h"

namespace vk::viewer {

// Rows of `w` pixels, 0xXXRRGGBB, `pitch` pixels apart.
struct Pixels {
    uint32_t* data = nullptr;
    int w = 0, h = 0, pitch = 0;
};

class Canvas {
public:
    virtual ~Canvas() = default;
    // The window's pixels at its size (looked up again when it may have
    // `resized`); no data when none can be had.
    virtual Pixels pixels(bool resized) = 0;
    // Shows the part `r` of the pixels, once flushed.
    virtual void send(const Rect& r) = 0;
    // Sends what the frame's parts asked for, in one go.
    virtual void flush() {}
    // The display connection's descriptor, readable when events arrive;
    // -1 where there is none to wait on.
    virtual int event_fd() const { return -1; }
    // Whether events already read from the connection wait to be taken.
    virtual bool events_read() const { return false; }

    // The canvas for the window: drawn by hand on X11 and Wayland, SDL's
    // surface where neither can be used; null when there is none at all.
    static std::unique_ptr<Canvas> open(SDL_Window* w);
};

std::unique_ptr<Canvas> x11_canvas(SDL_Window* w);
std::unique_ptr<Canvas> wayland_canvas(SDL_Window* w);
std::unique_ptr<Canvas> sdl_canvas(SDL_Window* w);

}  // namespace vk::viewer
