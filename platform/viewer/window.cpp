#include "window.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "platform/device.h"

namespace vk::viewer {
namespace {

// The largest whole factor up to 2 at which the frame fits the desktop.
int fitting_scale(int usable_w, int usable_h) {
    int scale = 2;
    while (scale > 1 && (screen_width * scale > usable_w || screen_height * scale > usable_h)) --scale;
    return scale;
}

// The frame's surface for one blit: it only borrows the frame's pixels.
struct FreeSurface {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};

}  // namespace

Window::Window(const std::string& title) : title_(title) {
    // The window's own surface, without a GPU: a 640x400 frame needs none,
    // and a GL driver would cost more memory than all the rest.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Rect usable{0, 0, screen_width * 2, screen_height * 2};
    SDL_GetDisplayUsableBounds(0, &usable);
    const int scale = fitting_scale(usable.w, usable.h);
    window_.reset(SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, screen_width * scale,
                                   screen_height * scale, 0));
    if (!window_ || !SDL_GetWindowSurface(window_.get()))
        throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
    SDL_DisplayMode mode;
    if (SDL_GetWindowDisplayMode(window_.get(), &mode) == 0 && mode.refresh_rate > 0)
        frame_ns_ = 1'000'000'000u / static_cast<unsigned>(mode.refresh_rate);
}

void Window::present(const uint32_t* frame, Area area) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_.get());
    if (!surface) return;
    if (surface->w != surface_w_ || surface->h != surface_h_) {
        // New size (full screen or back): black borders, the frame whole.
        surface_w_ = surface->w;
        surface_h_ = surface->h;
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        area = {0, 0, screen_width, screen_height};
    }
    if (area.empty()) return;
    // Whole-number scaling keeps the old square pixels sharp, also full screen.
    const int scale = std::max(1, std::min(surface_w_ / screen_width, surface_h_ / screen_height));
    const int left = (surface_w_ - screen_width * scale) / 2, up = (surface_h_ - screen_height * scale) / 2;
    // The frame's 0xAARRGGBB is the usual X11 surface's 0x00RRGGBB: taken in
    // that format, the blit is a plain stretch with no conversion or blending.
    const Uint32 format =
        surface->format->format == SDL_PIXELFORMAT_RGB888 ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_ARGB8888;
    const std::unique_ptr<SDL_Surface, FreeSurface> src(SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint32_t*>(frame), screen_width, screen_height, 32, screen_width * 4, format));
    if (!src) return;
    SDL_SetSurfaceBlendMode(src.get(), SDL_BLENDMODE_NONE);
    SDL_Rect from{area.left, area.top, area.right - area.left, area.bottom - area.top};
    SDL_Rect to{left + area.left * scale, up + area.top * scale, from.w * scale, from.h * scale};
    SDL_BlitScaled(src.get(), &from, surface, &to);
    if (from.w == screen_width && from.h == screen_height) SDL_UpdateWindowSurface(window_.get());
    else SDL_UpdateWindowSurfaceRects(window_.get(), &to, 1);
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
