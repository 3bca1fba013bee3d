// The Wayland window drawn by hand: the picture at the screen's own pixel
// density (a desktop scale of 2 gets a buffer of twice the window's size,
// so the compositor never enlarges it and it stays as sharp as at 1), in
// shared-memory buffers, with no GPU. SDL keeps the window; its surface
// takes our buffers. Two buffers take turns, so one the compositor still
// reads is not written; before it is drawn in, each is brought up to date
// from the other where it fell behind.
#include <SDL_syswm.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstring>

#include "canvas.h"

namespace vk::viewer {
namespace {

Rect joined(const Rect& a, const Rect& b) {
    if (a.w <= 0 || a.h <= 0) return b;
    if (b.w <= 0 || b.h <= 0) return a;
    const int x = std::min(a.x, b.x), y = std::min(a.y, b.y);
    return {x, y, std::max(a.x + a.w, b.x + b.w) - x, std::max(a.y + a.h, b.y + b.h) - y};
}

class WaylandCanvas : public Canvas {
public:
    ~WaylandCanvas() override {
        drop_buffers();
        if (shm_) wl_shm_destroy(shm_);
        if (registry_) wl_registry_destroy(registry_);
        if (queue_) wl_event_queue_destroy(queue_);
    }

    bool open(SDL_Window* w) {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_WAYLAND) return false;
        window_ = w;
        display_ = info.info.wl.display;
        surface_ = info.info.wl.surface;
        // Our objects' events go to a queue of our own, taken only here, so
        // SDL's handling of its own never runs our listeners or we its.
        queue_ = wl_display_create_queue(display_);
        auto* wrapped = static_cast<wl_display*>(wl_proxy_create_wrapper(display_));
        wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapped), queue_);
        registry_ = wl_display_get_registry(wrapped);
        wl_proxy_wrapper_destroy(wrapped);
        static const wl_registry_listener listener = {
            [](void* self, wl_registry* r, uint32_t name, const char* interface, uint32_t) {
                auto* c = static_cast<WaylandCanvas*>(self);
                if (std::strcmp(interface, wl_shm_interface.name) == 0 && !c->shm_)
                    c->shm_ = static_cast<wl_shm*>(wl_registry_bind(r, name, &wl_shm_interface, 1));
            },
            [](void*, wl_registry*, uint32_t) {},
        };
        wl_registry_add_listener(registry_, &listener, this);
        wl_display_roundtrip_queue(display_, queue_);
        return shm_ && pixels(true).data;
    }

    Pixels pixels(bool resized) override {
        if (resized || !width_) {
            int w = 0, h = 0, lw = 0, lh = 0;
            SDL_GetWindowSizeInPixels(window_, &w, &h);
            SDL_GetWindowSize(window_, &lw, &lh);
            // Wayland scales a surface by a whole number; a fractional desktop
            // scale is drawn at the next whole one and reduced by the compositor.
            scale_ = lw > 0 ? std::max(1, (w + lw - 1) / lw) : 1;
            if (lw * scale_ != width_ || lh * scale_ != height_) make_buffers(lw * scale_, lh * scale_);
        }
        if (!width_) return {};
        wl_display_dispatch_queue_pending(display_, queue_);  // buffers released since
        Buffer* b = nullptr;
        for (Buffer& c : buffers_)
            if (!c.busy && (!b || &c != shown_)) b = &c;
        if (!b) b = shown_ ? shown_ : &buffers_[0];  // the compositor holds both: the last one is written over
        // Brought up to date from the other, where it missed what that one showed.
        if (drawn_ != b && drawn_) copy(*drawn_, *b, b->stale);
        b->stale = {};
        drawn_ = b;
        return {b->data, width_, height_, width_};
    }

    void send(const Rect& r) override {
        Buffer* b = drawn_;
        if (!b) return;
        for (Buffer& c : buffers_)
            if (&c != b) c.stale = joined(c.stale, r);
        wl_surface_set_buffer_scale(surface_, scale_);
        wl_surface_attach(surface_, b->buffer, 0, 0);
        if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(surface_)) >= WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION) {
            wl_surface_damage_buffer(surface_, r.x, r.y, r.w, r.h);
        } else {  // in the window's own units, rounded out
            wl_surface_damage(surface_, r.x / scale_, r.y / scale_, (r.x + r.w + scale_ - 1) / scale_ - r.x / scale_,
                              (r.y + r.h + scale_ - 1) / scale_ - r.y / scale_);
        }
        wl_surface_commit(surface_);
        b->busy = true;
        shown_ = b;
        wl_display_flush(display_);
    }

    int event_fd() const override { return wl_display_get_fd(display_); }

private:
    struct Buffer {
        wl_buffer* buffer = nullptr;
        uint32_t* data = nullptr;
        bool busy = false;  // the compositor may still read it
        Rect stale;         // where it lacks what the other one was drawn with
    };

    void copy(const Buffer& from, Buffer& to, const Rect& r) const {
        for (int y = r.y; y < r.y + r.h; ++y)
            std::memcpy(to.data + static_cast<std::size_t>(y) * width_ + r.x,
                        from.data + static_cast<std::size_t>(y) * width_ + r.x, static_cast<std::size_t>(r.w) * 4);
    }

    void make_buffers(int w, int h) {
        drop_buffers();
        if (w <= 0 || h <= 0) return;
        const std::size_t one = static_cast<std::size_t>(w) * h * 4;
        const int fd = memfd_create("vkview", MFD_CLOEXEC);
        if (fd < 0) return;
        if (ftruncate(fd, static_cast<off_t>(2 * one)) != 0) {
            close(fd);
            return;
        }
        void* map = mmap(nullptr, 2 * one, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (map == MAP_FAILED) {
            close(fd);
            return;
        }
        wl_shm_pool* pool = wl_shm_create_pool(shm_, fd, static_cast<int32_t>(2 * one));
        close(fd);  // the compositor has its own
        static const wl_buffer_listener released = {
            [](void* buffer, wl_buffer*) { static_cast<Buffer*>(buffer)->busy = false; },
        };
        for (int i = 0; i < 2; ++i) {
            Buffer& b = buffers_[i];
            b.buffer =
                wl_shm_pool_create_buffer(pool, static_cast<int32_t>(i * one), w, h, w * 4, WL_SHM_FORMAT_XRGB8888);
            b.data = reinterpret_cast<uint32_t*>(static_cast<char*>(map) + i * one);
            b.busy = false;
            b.stale = {};
            wl_buffer_add_listener(b.buffer, &released, &b);
        }
        wl_shm_pool_destroy(pool);
        map_ = map;
        map_size_ = 2 * one;
        width_ = w;
        height_ = h;
    }

    void drop_buffers() {
        for (Buffer& b : buffers_) {
            if (b.buffer) wl_buffer_destroy(b.buffer);
            b = {};
        }
        if (map_) munmap(map_, map_size_);
        map_ = nullptr;
        shown_ = drawn_ = nullptr;
        width_ = height_ = 0;
    }

    SDL_Window* window_ = nullptr;
    wl_display* display_ = nullptr;
    wl_surface* surface_ = nullptr;
    wl_event_queue* queue_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_shm* shm_ = nullptr;
    Buffer buffers_[2];
    Buffer* shown_ = nullptr;  // the last one sent
    Buffer* drawn_ = nullptr;  // the one the window draws into now
    void* map_ = nullptr;
    std::size_t map_size_ = 0;
    int width_ = 0, height_ = 0, scale_ = 1;
};

}  // namespace

std::unique_ptr<Canvas> wayland_canvas(SDL_Window* w) {
    auto c = std::make_unique<WaylandCanvas>();
    if (!c->open(w)) return nullptr;
    return c;
}

}  // namespace vk::viewer
