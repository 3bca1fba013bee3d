#include "window.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <bit>
#include <stdexcept>
#include <vector>

#include "platform/device.h"

namespace vk::viewer {
namespace {

// The largest whole factor up to 2 at which the frame fits the desktop.
int fitting_scale(int usable_w, int usable_h) {
    int scale = 2;
    while (scale > 1 && (screen_width * scale > usable_w || screen_height * scale > usable_h)) --scale;
    return scale;
}


}  // namespace

// The window's pixels kept here and sent with XPutImage, with no wait for
// the server to draw them: SDL's own surface would wait (XSync) at every
// frame, and that wake-up is most of what a blink costs.
struct Window::X11 {
    Display* display = nullptr;
    ::Window window = 0;
    Visual* visual = nullptr;
    int depth = 0;
    GC gc = nullptr;
    int width = 0, height = 0;  // the window's, as the server has it
    XImage* image = nullptr;
    std::vector<uint32_t> pixels;
    std::unique_ptr<SDL_Surface, Destroy> surface;

    ~X11() {
        drop_image();
        if (gc) XFreeGC(display, gc);
    }

    void drop_image() {
        surface.reset();
        if (image) {
            image->data = nullptr;  // the pixels are ours, not Xlib's to free
            XDestroyImage(image);
            image = nullptr;
        }
    }

    // The surface of a window `w` by `h` pixels, made anew at a new size.
    SDL_Surface* surface_of(int w, int h) {
        if (surface && surface->w == w && surface->h == h) return surface.get();
        drop_image();
        if (w <= 0 || h <= 0) return nullptr;
        pixels.assign(static_cast<std::size_t>(w) * h, 0);
        image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0,
                             reinterpret_cast<char*>(pixels.data()), static_cast<unsigned>(w),
                             static_cast<unsigned>(h), 32, w * 4);
        if (!image || image->bits_per_pixel != 32) return nullptr;
        // The words are in this machine's order; Xlib swaps them for a server that differs.
        image->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
        surface.reset(SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGB888));
        return surface.get();
    }

    // SDL's idea of the size can be one no window manager granted (full
    // screen on a bare X server), so the server is asked.
    void measure() {
        XWindowAttributes a;
        if (XGetWindowAttributes(display, window, &a)) {
            width = a.width;
            height = a.height;
        }
    }

    void put(const SDL_Rect& r) {
        if (!image) return;
        XPutImage(display, window, gc, image, r.x, r.y, r.x, r.y, static_cast<unsigned>(r.w),
                  static_cast<unsigned>(r.h));
        XFlush(display);
    }

    // Drawn with Xlib where the window is an X11 one of 8 bits a colour.
    static std::unique_ptr<X11> open(SDL_Window* w) {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
        auto x = std::make_unique<X11>();
        x->display = info.info.x11.display;
        x->window = info.info.x11.window;
        XWindowAttributes a;
        // Pixels as SDL's surface takes them (Xvfb's screens are DirectColor, with the plain ramp).
        if (!XGetWindowAttributes(x->display, x->window, &a) ||
            (a.visual->c_class != TrueColor && a.visual->c_class != DirectColor) || a.visual->red_mask != 0xFF0000 ||
            a.visual->green_mask != 0xFF00 || a.visual->blue_mask != 0xFF)
            return nullptr;
        x->visual = a.visual;
        x->depth = a.depth;
        x->width = a.width;
        x->height = a.height;
        x->gc = XCreateGC(x->display, x->window, 0, nullptr);
        if (!x->gc) return nullptr;
        return x;
    }
};

Window::Window(const std::string& title) : title_(title) {
    // Without a GPU: a 640x400 frame needs none, and a GL driver would cost
    // more memory than all the rest.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Rect usable{0, 0, screen_width * 2, screen_height * 2};
    SDL_GetDisplayUsableBounds(0, &usable);
    const int scale = fitting_scale(usable.w, usable.h);
    window_.reset(SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, screen_width * scale,
                                   screen_height * scale, 0));
    if (!window_) throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
    x11_ = X11::open(window_.get());
    if (x11_ && !x11_->surface_of(x11_->width, x11_->height)) x11_.reset();  // an image Xlib lays out otherwise
    if (!target(true)) throw std::runtime_error(std::string("cannot draw in the window: ") + SDL_GetError());
    SDL_DisplayMode mode;
    if (SDL_GetWindowDisplayMode(window_.get(), &mode) == 0 && mode.refresh_rate > 0)
        frame_ns_ = 1'000'000'000u / static_cast<unsigned>(mode.refresh_rate);
}

Window::~Window() = default;

SDL_Surface* Window::target(bool resized) {
    if (!x11_) return SDL_GetWindowSurface(window_.get());
    if (resized) x11_->measure();
    return x11_->surface_of(x11_->width, x11_->height);
}

void Window::send(const SDL_Rect& to, bool whole) {
    if (x11_) x11_->put(whole ? SDL_Rect{0, 0, surface_w_, surface_h_} : to);
    else if (whole) SDL_UpdateWindowSurface(window_.get());
    else SDL_UpdateWindowSurfaceRects(window_.get(), &to, 1);
}

void Window::present(const uint32_t* frame, Area area) {
    // A whole frame is drawn after a size change (or an exposure).
    const bool all = area.left == 0 && area.top == 0 && area.right == screen_width && area.bottom == screen_height;
    SDL_Surface* surface = target(all);
    if (!surface) return;
    bool whole = false;
    if (surface->w != surface_w_ || surface->h != surface_h_) {
        // New size (full screen or back): black borders, the frame whole.
        surface_w_ = surface->w;
        surface_h_ = surface->h;
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        area = {0, 0, screen_width, screen_height};
        whole = true;
    }
    if (area.empty()) return;
    // Whole-number scaling keeps the old square pixels sharp, also full screen.
    const int scale = std::max(1, std::min(surface_w_ / screen_width, surface_h_ / screen_height));
    const int left = (surface_w_ - screen_width * scale) / 2, up = (surface_h_ - screen_height * scale) / 2;
    // The frame's 0xAARRGGBB is the usual X11 surface's 0x00RRGGBB: taken in
    // that format, the blit is a plain stretch with no conversion or blending.
    const Uint32 format =
        surface->format->format == SDL_PIXELFORMAT_RGB888 ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_ARGB8888;
    if (!source_ || source_->pixels != frame || source_->format->format != format) {
        source_.reset(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(frame), screen_width, screen_height, 32,
                                                         screen_width * 4, format));
        if (!source_) return;
        SDL_SetSurfaceBlendMode(source_.get(), SDL_BLENDMODE_NONE);
    }
    SDL_Rect from{area.left, area.top, area.right - area.left, area.bottom - area.top};
    SDL_Rect to{left + area.left * scale, up + area.top * scale, from.w * scale, from.h * scale};
    SDL_BlitScaled(source_.get(), &from, surface, &to);
    send(to, whole || (from.w == screen_width && from.h == screen_height));
}

int Window::event_fd() const { return x11_ ? ConnectionNumber(x11_->display) : -1; }

bool Window::events_read() const { return x11_ && XEventsQueued(x11_->display, QueuedAlready) > 0; }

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
