// The window: a 640x400 frame scaled by a whole factor, full screen on
// demand, its title naming the program that runs. The frame goes straight
// to the window's surface, and only the area that changed is sent, so a
// blinking cursor costs next to nothing.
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
    // Shows the `area` of `frame`; a size change redraws it whole.
    void present(const uint32_t* frame, Area area);
    void toggle_fullscreen();
    void set_title(const std::string& title);
    // The display's frame period, for drawing at most once a frame.
    uint64_t frame_ns() const { return frame_ns_; }

private:
    struct Destroy {
        void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
    };
    std::unique_ptr<SDL_Window, Destroy> window_;
    int surface_w_ = 0, surface_h_ = 0;
    uint64_t frame_ns_ = 16'666'667;
    std::string title_;
};

}  // namespace vk::viewer
