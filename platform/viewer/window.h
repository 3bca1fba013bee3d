// The window: a 640x400 frame scaled by a whole factor, full screen on
// demand, its title naming the program that runs. Only the area that
// changed is sent, so a blinking cursor costs next to nothing. On X11 the
// frame goes to the X server without waiting for it to be drawn; elsewhere
// through SDL's window surface.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>

#include "shown_screen.h"

namespace vk::viewer {

class Window {
public:
    // Throws std::runtime_error with SDL's reason when no window can open.
    explicit Window(const std::string& title);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    // Shows the `area` of `frame`; a size change redraws it whole.
    void present(const uint32_t* frame, Area area);
    void toggle_fullscreen();
    void set_title(const std::string& title);
    // The display's frame period, for drawing at most once a frame.
    uint64_t frame_ns() const { return frame_ns_; }
    // The display connection's descriptor, readable when events arrive;
    // -1 where there is none to wait on.
    int event_fd() const;
    // Whether events already read from the connection wait to be taken.
    bool events_read() const;

private:
    struct Destroy {
        void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
        void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
    };
    struct X11;  // the X server's window, drawn with Xlib
    // The surface the frame is scaled into: the X image, or SDL's window
    // surface; `resized` when the window's size may have changed.
    SDL_Surface* target(bool resized);
    void send(const SDL_Rect& to, bool whole);

    std::unique_ptr<SDL_Window, Destroy> window_;
    std::unique_ptr<X11> x11_;  // declared after the window: it goes first
    std::unique_ptr<SDL_Surface, Destroy> source_;  // the frame, borrowed, as a surface to blit from
    int surface_w_ = 0, surface_h_ = 0;
    uint64_t frame_ns_ = 16'666'667;
    std::string title_;
};

}  // namespace vk::viewer
