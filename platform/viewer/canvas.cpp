/*
 * Gives the viewer its window pixels, choosing the way to the display at run time and keeping
 * SDL's window surface as the fallback. A caller takes pixels() first, draws into them, then calls
 * send() for each changed part; send() relies on the surfaces the last pixels() left behind.
 */
#include "canvas.h"

#include <SDL_syswm.h>

#include <vector>

namespace vk::viewer {
namespace {

// SDL's window surface. Where its pixels are not laid out as the scaler
// writes them, the picture goes through a surface that is, and SDL converts.
class SdlCanvas : public Canvas {
public:
    explicit SdlCanvas(SDL_Window* w) : window_(w) {}
    ~SdlCanvas() override {
        if (own_) SDL_FreeSurface(own_);
    }

    Pixels pixels(bool) override {
        // Looked up on every call, whatever the argument says, because SDL invalidates the window
        // surface when the window is resized.
        surface_ = SDL_GetWindowSurface(window_);
        if (!surface_) return {};
        const Uint32 f = surface_->format->format;
        if (f == SDL_PIXELFORMAT_RGB888 || f == SDL_PIXELFORMAT_ARGB8888) {
            // SDL counts pitch in bytes and Pixels in 32-bit pixels: 2560 bytes become 640.
            return {static_cast<uint32_t*>(surface_->pixels), surface_->w, surface_->h, surface_->pitch / 4};
        }
        if (!own_ || own_->w != surface_->w || own_->h != surface_->h) {
            if (own_) SDL_FreeSurface(own_);
            own_ = SDL_CreateRGBSurfaceWithFormat(0, surface_->w, surface_->h, 32, SDL_PIXELFORMAT_RGB888);
            if (!own_) return {};
        }
        return {static_cast<uint32_t*>(own_->pixels), own_->w, own_->h, own_->pitch / 4};
    }

    void send(const Rect& r) override {
        if (!surface_) return;
        SDL_Rect to{r.x, r.y, r.w, r.h};
        if (own_ && own_->w == surface_->w && own_->h == surface_->h) {
            SDL_Rect from = to;
            SDL_BlitSurface(own_, &from, surface_, &to);
        }
        SDL_UpdateWindowSurfaceRects(window_, &to, 1);
    }

private:
    SDL_Window* window_;
    SDL_Surface* surface_ = nullptr;
    SDL_Surface* own_ = nullptr;
};

}  // namespace

std::unique_ptr<Canvas> sdl_canvas(SDL_Window* w) {
    auto c = std::make_unique<SdlCanvas>(w);
    // A trial lookup, so a window without a usable surface yields null here and not a canvas that
    // cannot draw.
    if (!c->pixels(true).data) return nullptr;
    return c;
}

std::unique_ptr<Canvas> Canvas::open(SDL_Window* w) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(w, &info)) {
        if (info.subsystem == SDL_SYSWM_X11)
            if (auto c = x11_canvas(w)) return c;
        if (info.subsystem == SDL_SYSWM_WAYLAND)
            if (auto c = wayland_canvas(w)) return c;
    }
    // Also reached when the X11 or Wayland canvas could not be opened.
    return sdl_canvas(w);
}

}  // namespace vk::viewer
