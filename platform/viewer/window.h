// The window: any size, the picture scaled into it in software (whole-number
// scales exact, "sharp" scaling between), centred on black, full screen on
// demand, its title naming the program that runs. It opens as it was left
// (the settings), and tells what to remember when it goes. Only the area
// that changed is scaled and sent, so a blinking cursor costs next to
// nothing.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>

#include "canvas.h"
#include "scaler.h"
#include "settings.h"
#include "shown_screen.h"

namespace vk::viewer {

class Window {
public:
    // Throws std::runtime_error with SDL's reason when no window can open.
    Window(const std::string& title, const WindowSettings& settings);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    // Shows the `area` of `frame` once flushed; a size change redraws it whole.
    void present(const uint32_t* frame, Area area);
    // Sends the frame's areas presented since the last flush.
    void flush();
    // F11 or Alt+Enter: full screen, or back to the state before it
    // (maximised included).
    void toggle_fullscreen();
    void set_title(const std::string& title);
    // Follows the window's size and place, to remember them.
    void moved_or_resized();
    // The settings it was opened with, and its size, place and state now.
    WindowSettings settings() const;
    // Where the text cell (`col`, `row`) lies in the window's coordinates,
    // as the picture was last presented.
    Rect text_cell(int col, int row) const;
    // The screen's pixel under a point of the window's coordinates (see
    // screen_point in geometry.h).
    bool screen_pixel(int wx, int wy, bool clamp, int& x, int& y) const;
    // The display's frame period, for drawing at most once a frame.
    uint64_t frame_ns() const { return frame_ns_; }
    int event_fd() const { return canvas_->event_fd(); }
    bool events_read() const { return canvas_->events_read(); }

private:
    struct Destroy {
        void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
    };

    std::unique_ptr<SDL_Window, Destroy> window_;
    std::unique_ptr<Canvas> canvas_;  // declared after the window: it goes first
    WindowSettings settings_;         // as opened, with the size and place as last seen in a window
    Scaler scaler_;
    Rect picture_;                // in the canvas's pixels
    Rect wanted_place_;           // where it was left, until it is there
    bool maximised_before_full_;  // at full screen: the state that leaving it goes back to
    int canvas_w_ = 0, canvas_h_ = 0;
    uint64_t frame_ns_ = 16'666'667;
    std::string title_;
};

}  // namespace vk::viewer
