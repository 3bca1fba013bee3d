// vkview: the window of a screen. The first program on a screen starts it
// with the screen file's path; it shows the frame, feeds the keyboard and
// plays the beeper until the window is closed or that program ends.
#include <SDL.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "audio.h"
#include "keymap.h"
#include "platform/frame.h"
#include "platform/png.h"
#include "platform/screen.h"
#include "timing_log.h"
#include "window.h"

namespace vk::viewer {
namespace {

constexpr uint64_t blink_ns = 500'000'000;      // the text cursor's blink, each phase
constexpr uint64_t play_out_ns = 1'000'000'000;  // the longest wait for a beep at the end

// Waits for changes of the screen on its own thread and wakes the main
// thread with one SDL event, so the main thread sleeps in SDL_WaitEvent.
class ChangeWatcher {
public:
    explicit ChangeWatcher(Device& d) : d_(d), parent_(getppid()), event_(SDL_RegisterEvents(1)), thread_([this] { run(); }) {}
    ~ChangeWatcher() {
        stop_.store(true);
        changed(d_);  // wakes the wait at once
        notify(d_);
        thread_.join();
    }
    Uint32 event_type() const { return event_; }
    void taken() { posted_.store(false); }

private:
    void run() {
        uint32_t seen = d_.seq.load();
        while (!stop_.load()) {
            wait_change(d_, seen, 250);
            const uint32_t now = d_.seq.load();
            // A creator that died without ending its screen leaves no one to close it.
            const bool orphaned = getppid() != parent_;
            if ((now != seen || orphaned) && !posted_.exchange(true)) {
                SDL_Event e{};
                e.type = event_;
                SDL_PushEvent(&e);
            }
            seen = now;
            if (orphaned) d_.creator_done.store(1);
        }
    }

    Device& d_;
    const pid_t parent_;
    const Uint32 event_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> posted_{false};
    std::thread thread_;
};

bool row_same(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int y) {
    const std::size_t at = static_cast<std::size_t>(y) * screen_width;
    return std::memcmp(a.data() + at, b.data() + at, screen_width * sizeof(uint32_t)) == 0;
}

std::string title_of(const Device& d) {
    const uint32_t depth = d.program_depth;
    if (depth == 0 || depth > static_cast<uint32_t>(max_programs)) return "vkview";
    const char* name = d.program_names[depth - 1];
    return std::string(name, strnlen(name, sizeof d.program_names[0]));
}

// F12: the frame as a PNG in the current folder, named after the program and the time.
void screenshot(const Device& d) {
    char stamp[32];
    const std::time_t t = std::time(nullptr);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&t));
    std::string name = title_of(d) + "-" + stamp + ".png";
    for (int n = 2; access(name.c_str(), F_OK) == 0; ++n) name = title_of(d) + "-" + stamp + "-" + std::to_string(n) + ".png";
    try {
        write_png(d, name);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vkview: %s\n", e.what());
    }
}

void fail(Device& d, const std::string& why) {
    std::snprintf(d.viewer_error, sizeof d.viewer_error, "%s", why.c_str());
    d.viewer_state.store(static_cast<uint32_t>(ViewerState::failed));
}

// Closing the window ends the programs on it: their key waits see `closed`.
void close_screen(Device& d) {
    d.closed.store(1);
    DeviceLock l(d);
    pthread_cond_broadcast(&d.key_cv);
}

int run(Device& d) {
    // A window on a desktop, not SDL's off-screen fallback: with no display
    // the programs must hear that there is none.
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* x11 = std::getenv("DISPLAY");
    if (!std::getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, wayland && *wayland ? "x11,wayland" : "x11");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        fail(d, std::string("no window could be opened on the display \"") + (x11 && *x11 ? x11 : wayland ? wayland : "") +
                    "\" (" + SDL_GetError() + ")");
        return 1;
    }
    TimingLog log;
    std::unique_ptr<Window> window;
    try {
        window = std::make_unique<Window>(title_of(d));
    } catch (const std::exception& e) {
        fail(d, std::string("no window could be opened: ") + e.what());
        SDL_Quit();
        return 1;
    }
    Audio audio(d);
    KeyMap keymap;
    SDL_StartTextInput();

    std::vector<uint32_t> frame(screen_width * screen_height), shown(frame.size());
    uint32_t drawn_seq = d.seq.load();
    compose_frame(d, frame.data(), true);
    window->present(frame.data(), 0, screen_height);
    shown = frame;
    uint64_t last_present = monotonic_ns();
    log.note("frame", last_present, drawn_seq);
    d.viewer_state.store(static_cast<uint32_t>(ViewerState::ready));
    bool audio_noted = false;

    ChangeWatcher watcher(d);
    // exposed: the window lost its picture and needs it whole; blinked: the
    // cursor changed phase.
    bool cursor_on = true, exposed = false, blinked = false, running = true;
    uint64_t next_blink = last_present + blink_ns, finish_by = 0, dirty_since = 0;

    // The time and screen state as the key goes in: a frame with a later
    // state shows the program's reaction.
    auto type = [&](const Key& key) {
        log.note("key", monotonic_ns(), d.seq.load());
        push_key(d, key);
    };
    auto handle = [&](const SDL_Event& e) {
        if (e.type == watcher.event_type()) {
            watcher.taken();
        } else if (e.type == SDL_QUIT) {
            close_screen(d);
            running = false;
        } else if (e.type == SDL_WINDOWEVENT) {
            const auto w = e.window.event;
            exposed |= w == SDL_WINDOWEVENT_EXPOSED || w == SDL_WINDOWEVENT_SIZE_CHANGED || w == SDL_WINDOWEVENT_RESTORED ||
                       w == SDL_WINDOWEVENT_SHOWN;
        } else if (finish_by) {
            // the creator has ended: no one reads keys any more
        } else if (e.type == SDL_KEYDOWN) {
            const SDL_Keysym& k = e.key.keysym;
            if ((k.scancode == SDL_SCANCODE_RETURN || k.scancode == SDL_SCANCODE_KP_ENTER) && (k.mod & KMOD_ALT)) {
                window->toggle_fullscreen();
            } else if (k.scancode == SDL_SCANCODE_F12) {
                screenshot(d);
            } else {
                for (const Key& key : keymap.key_down(e.key)) type(key);
            }
        } else if (e.type == SDL_TEXTINPUT) {
            for (const Key& key : keymap.text(e.text.text)) type(key);
        }
    };

    while (running) {
        uint64_t now = monotonic_ns();
        const bool dirty = d.seq.load() != drawn_seq || exposed || blinked;
        constexpr int64_t forever = INT64_MAX;
        int64_t wait_ns = forever;
        if (finish_by) wait_ns = 5'000'000;
        else if (dirty) wait_ns = static_cast<int64_t>(last_present + window->frame_ns()) - static_cast<int64_t>(now);
        else if (d.cursor_shown) wait_ns = static_cast<int64_t>(next_blink) - static_cast<int64_t>(now);
        if (dirty && !dirty_since) dirty_since = now;
        if (!audio_noted && audio.open()) {
            log.note("audio", static_cast<uint64_t>(audio.rate()));
            audio_noted = true;
        }

        SDL_Event e;
        const bool got = wait_ns == forever ? SDL_WaitEvent(&e)
                         : wait_ns <= 0     ? SDL_PollEvent(&e)
                                            : SDL_WaitEventTimeout(&e, static_cast<int>((wait_ns + 999'999) / 1'000'000));
        if (got) {
            handle(e);
            while (running && SDL_PollEvent(&e)) handle(e);
        }
        if (!running) break;

        now = monotonic_ns();
        if (d.creator_done.load() && !finish_by) finish_by = now + play_out_ns;
        if (finish_by) {
            if (audio.played_out() || now >= finish_by) running = false;
            continue;
        }
        if (now >= next_blink) {
            cursor_on = !cursor_on;
            next_blink = now + blink_ns;
            blinked |= d.cursor_shown != 0;
        }
        if ((d.seq.load() != drawn_seq || exposed || blinked) && now >= last_present + window->frame_ns()) {
            const uint64_t waited = dirty_since ? now - dirty_since : 0;
            drawn_seq = d.seq.load(std::memory_order_acquire);
            window->set_title(title_of(d));
            compose_frame(d, frame.data(), cursor_on);
            // Only the rows that changed are sent; a write that changed
            // nothing visible is not drawn again.
            int top = 0, bottom = screen_height;
            if (!exposed) {
                while (top < bottom && row_same(frame, shown, top)) ++top;
                while (bottom > top && row_same(frame, shown, bottom - 1)) --bottom;
            }
            if (top < bottom) {
                window->present(frame.data(), top, bottom);
                shown.swap(frame);
                last_present = monotonic_ns();
                log.note("frame", last_present, drawn_seq, waited);
            }
            exposed = blinked = false;
            dirty_since = 0;
        }
    }
    if (finish_by && audio.open()) SDL_Delay(static_cast<Uint32>(2 * audio.buffer_ms()));  // the device's last buffer
    return 0;
}

}  // namespace
}  // namespace vk::viewer

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vkview SCREEN\n(the programs start it themselves)\n");
        return 2;
    }
    try {
        vk::ScreenFile file = vk::ScreenFile::attach(argv[1]);
        const int status = vk::viewer::run(file.device());
        SDL_Quit();
        return status;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vkview: %s\n", e.what());
        return 1;
    }
}
