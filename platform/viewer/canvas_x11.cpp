// The X11 window drawn with Xlib: its pixels kept here and sent with
// XPutImage, with no wait for the server to draw them. SDL's own surface
// would wait (XSync) at every frame, and that wake-up is most of what a
// blink costs.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <bit>
#include <vector>

#include "canvas.h"

namespace vk::viewer {
namespace {

class X11Canvas : public Canvas {
public:
    ~X11Canvas() override {
        drop_image();
        if (gc_) XFreeGC(display_, gc_);
    }

    // Drawn with Xlib where the window is an X11 one of 8 bits a colour.
    bool open(SDL_Window* w) {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_X11) return false;
        display_ = info.info.x11.display;
        window_ = info.info.x11.window;
        XWindowAttributes a;
        // Pixels as the scaler writes them (Xvfb's screens are DirectColor, with the plain ramp).
        if (!XGetWindowAttributes(display_, window_, &a) ||
            (a.visual->c_class != TrueColor && a.visual->c_class != DirectColor) || a.visual->red_mask != 0xFF0000 ||
            a.visual->green_mask != 0xFF00 || a.visual->blue_mask != 0xFF)
            return false;
        visual_ = a.visual;
        depth_ = a.depth;
        width_ = a.width;
        height_ = a.height;
        gc_ = XCreateGC(display_, window_, 0, nullptr);
        // An image Xlib lays out other than 32 bits a pixel is left to SDL.
        return gc_ && pixels(false).data;
    }

    Pixels pixels(bool resized) override {
        // SDL's idea of the size can be one no window manager granted (full
        // screen on a bare X server), so the server is asked.
        if (XWindowAttributes a; resized && XGetWindowAttributes(display_, window_, &a)) {
            width_ = a.width;
            height_ = a.height;
        }
        if (!image_ || image_->width != width_ || image_->height != height_) {
            drop_image();
            if (width_ <= 0 || height_ <= 0) return {};
            pixels_.assign(static_cast<std::size_t>(width_) * height_, 0);
            image_ = XCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0,
                                  reinterpret_cast<char*>(pixels_.data()), static_cast<unsigned>(width_),
                                  static_cast<unsigned>(height_), 32, width_ * 4);
            if (!image_ || image_->bits_per_pixel != 32) {
                drop_image();
                return {};
            }
            // The words are in this machine's order; Xlib swaps them for a server that differs.
            image_->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
        }
        return {pixels_.data(), width_, height_, width_};
    }

    void send(const Rect& r) override {
        if (!image_) return;
        XPutImage(display_, window_, gc_, image_, r.x, r.y, r.x, r.y, static_cast<unsigned>(r.w),
                  static_cast<unsigned>(r.h));
    }

    // One write for the frame's parts: each write wakes the X server.
    void flush() override { XFlush(display_); }

    int event_fd() const override { return ConnectionNumber(display_); }
    bool events_read() const override { return XEventsQueued(display_, QueuedAlready) > 0; }

private:
    void drop_image() {
        if (image_) {
            image_->data = nullptr;  // the pixels are ours, not Xlib's to free
            XDestroyImage(image_);
            image_ = nullptr;
        }
    }

    Display* display_ = nullptr;
    ::Window window_ = 0;
    Visual* visual_ = nullptr;
    int depth_ = 0;
    GC gc_ = nullptr;
    int width_ = 0, height_ = 0;  // the window's, as the server has it
    XImage* image_ = nullptr;
    std::vector<uint32_t> pixels_;
};

}  // namespace

std::unique_ptr<Canvas> x11_canvas(SDL_Window* w) {
    auto c = std::make_unique<X11Canvas>();
    if (!c->open(w)) return nullptr;
    return c;
}

}  // namespace vk::viewer
