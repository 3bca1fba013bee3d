#include "window.h"

#include <stdexcept>

#include "platform/screen.h"

namespace vk::viewer {
namespace {

[[noreturn]] void sdl_failed(const char* what) { throw std::runtime_error(std::string(what) + ": " + SDL_GetError()); }

}  // namespace

int fitting_scale(int usable_w, int usable_h) {
    int scale = 2;
    while (scale > 1 && (screen_width * scale > usable_w || screen_height * scale > usable_h)) --scale;
    return scale;
}

Window::Window(const std::string& title) : title_(title) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Rect usable{0, 0, screen_width * 2, screen_height * 2};
    SDL_GetDisplayUsableBounds(0, &usable);
    const int scale = fitting_scale(usable.w, usable.h);
    window_.reset(SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, screen_width * scale,
                                   screen_height * scale, SDL_WINDOW_RESIZABLE));
    if (!window_) sdl_failed("cannot open a window");
    // Software rendering: a 640x400 frame needs no GPU, and a GL driver
    // would cost more memory than all the rest of the window.
    renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_SOFTWARE));
    if (!renderer_) sdl_failed("cannot draw in the window");
    // Whole-number scaling keeps the old square pixels sharp, also full screen.
    SDL_RenderSetLogicalSize(renderer_.get(), screen_width, screen_height);
    SDL_RenderSetIntegerScale(renderer_.get(), SDL_TRUE);
    texture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                     screen_width, screen_height));
    if (!texture_) sdl_failed("cannot make the frame's texture");
    SDL_DisplayMode mode;
    if (SDL_GetWindowDisplayMode(window_.get(), &mode) == 0 && mode.refresh_rate > 0)
        frame_ns_ = 1'000'000'000u / static_cast<unsigned>(mode.refresh_rate);
}

void Window::present(const uint32_t* frame) {
    SDL_UpdateTexture(texture_.get(), nullptr, frame, screen_width * 4);
    SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
    SDL_RenderClear(renderer_.get());
    SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, nullptr);
    SDL_RenderPresent(renderer_.get());
}

void Window::toggle_fullscreen() {
    const bool full = SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(window_.get(), full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void Window::set_title(const std::string& title) {
    if (title == title_) return;
    title_ = title;
    SDL_SetWindowTitle(window_.get(), title.c_str());
}

}  // namespace vk::viewer
