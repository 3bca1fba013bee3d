#include "window.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "platform/device.h"
#include "suite_windows.h"

namespace vk::viewer {
namespace {

std::vector<Rect> screens() {
    std::vector<Rect> all;
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i)
        if (SDL_Rect r; SDL_GetDisplayBounds(i, &r) == 0) all.push_back({r.x, r.y, r.w, r.h});
    return all;
}

constexpr Uint32 full_screen = SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP;

}  // namespace

Window::Window(const std::string& title, const WindowSettings& settings)
    : settings_(settings), maximised_before_full_(settings.full_screen && settings.maximised), title_(title) {
    // Without a GPU: a 640x400 frame needs none, and a GL driver would cost
    // more memory than all the rest.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    const Rect least = smallest_window(settings.proportions);
    Rect at{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, settings.width, settings.height};
    SDL_Rect usable{0, 0, 1280, 800};
    SDL_GetDisplayUsableBounds(0, &usable);
    // The first time, or left larger than this screen (another, since unplugged).
    if (at.w <= 0 || at.h <= 0 || at.w > usable.w || at.h > usable.h) {
        const Rect first = first_size(usable.w, usable.h, settings.proportions, settings.whole_scaling);
        at.w = first.w;
        at.h = first.h;
    }
    at.w = std::max(at.w, least.w);
    at.h = std::max(at.h, least.h);
    // Another of the suite's windows where this one was left (a second
    // launcher): this one opens beside it. A place on a screen since
    // unplugged, or moved, is not used.
    Place left{settings.x, settings.y};
    if (settings.placed) left = clear_of(left, suite_window_places());
    const bool placed = settings.placed && place_visible({left.x, left.y, at.w, at.h}, screens());
    if (placed) {
        at.x = left.x;
        at.y = left.y;
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.maximised) flags |= SDL_WINDOW_MAXIMIZED;
    if (settings.full_screen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_.reset(SDL_CreateWindow(title.c_str(), at.x, at.y, at.w, at.h, flags));
    if (!window_) throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
    SDL_SetWindowMinimumSize(window_.get(), least.w, least.h);
    if (placed && !settings.maximised && !settings.full_screen) wanted_place_ = {at.x, at.y, at.w, at.h};
    settings_.width = at.w;
    settings_.height = at.h;
    canvas_ = Canvas::open(window_.get());
    if (!canvas_) throw std::runtime_error(std::string("cannot draw in the window: ") + SDL_GetError());
    SDL_DisplayMode mode;
    if (SDL_GetWindowDisplayMode(window_.get(), &mode) == 0 && mode.refresh_rate > 0)
        frame_ns_ = 1'000'000'000u / static_cast<unsigned>(mode.refresh_rate);
}

Window::~Window() = default;

void Window::present(const uint32_t* frame, Area area) {
    // A whole frame is drawn after a size change (or an exposure).
    const bool all = area.left == 0 && area.top == 0 && area.right == screen_width && area.bottom == screen_height;
    const Pixels px = canvas_->pixels(all);
    if (!px.data) return;
    bool whole = false;
    if (px.w != canvas_w_ || px.h != canvas_h_) {
        // A new size (full screen or back, maximised, resized): black
        // around the picture, the frame whole.
        canvas_w_ = px.w;
        canvas_h_ = px.h;
        for (int y = 0; y < px.h; ++y) std::fill_n(px.data + static_cast<std::ptrdiff_t>(y) * px.pitch, px.w, 0u);
        picture_ = picture_in(px.w, px.h, settings_.proportions, settings_.whole_scaling);
        scaler_.resize(picture_.w, picture_.h, !settings_.whole_scaling);
        area = {0, 0, screen_width, screen_height};
        whole = true;
    }
    if (area.empty()) return;
    Rect r =
        scaler_.draw(frame, area, px.data + static_cast<std::ptrdiff_t>(picture_.y) * px.pitch + picture_.x, px.pitch);
    r.x += picture_.x;
    r.y += picture_.y;
    canvas_->send(whole ? Rect{0, 0, px.w, px.h} : r);
}

void Window::flush() { canvas_->flush(); }

void Window::toggle_fullscreen() {
    const Uint32 flags = SDL_GetWindowFlags(window_.get());
    if (!(flags & full_screen)) {
        maximised_before_full_ = flags & SDL_WINDOW_MAXIMIZED;
        SDL_SetWindowFullscreen(window_.get(), SDL_WINDOW_FULLSCREEN_DESKTOP);
        return;
    }
    // SDL gives a window back from full screen at its size before; one that
    // was maximised is maximised again.
    SDL_SetWindowFullscreen(window_.get(), 0);
    if (maximised_before_full_) SDL_MaximizeWindow(window_.get());
}

void Window::set_title(const std::string& title) {
    if (title == title_) return;
    title_ = title;
    SDL_SetWindowTitle(window_.get(), title.c_str());
}

void Window::moved_or_resized() {
    // Only a window as a person placed it: not full screen, not maximised.
    if (SDL_GetWindowFlags(window_.get()) & (full_screen | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) return;
    SDL_GetWindowSize(window_.get(), &settings_.width, &settings_.height);
    int x = 0, y = 0;
    SDL_GetWindowPosition(window_.get(), &x, &y);
    if (wanted_place_.w) {
        // A window manager takes the first place asked for as its frame's:
        // once the frame is known the window is moved again, so its inside
        // is where it was left.
        int top = 0, left = 0, bottom = 0, right = 0;
        SDL_GetWindowBordersSize(window_.get(), &top, &left, &bottom, &right);
        if (x != wanted_place_.x || y != wanted_place_.y) {
            if (!top && !left) return;  // the frame is not known yet
            SDL_SetWindowPosition(window_.get(), wanted_place_.x, wanted_place_.y);
            x = wanted_place_.x;
            y = wanted_place_.y;
        }
        wanted_place_ = {};
    }
    settings_.x = x;
    settings_.y = y;
    settings_.placed = true;
}

Rect Window::text_cell(int col, int row) const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_.get(), &w, &h);
    return text_cell_in_window(picture_, canvas_w_, w, col, row);
}

bool Window::screen_pixel(int wx, int wy, bool clamp, int& x, int& y) const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_.get(), &w, &h);
    return screen_point(picture_, canvas_w_, w, wx, wy, clamp, x, y);
}

WindowSettings Window::settings() const {
    WindowSettings s = settings_;
    const Uint32 flags = SDL_GetWindowFlags(window_.get());
    s.full_screen = flags & full_screen;
    // At full screen, the state it goes back to.
    s.maximised = s.full_screen ? maximised_before_full_ : (flags & SDL_WINDOW_MAXIMIZED) != 0;
    return s;
}

}  // namespace vk::viewer
