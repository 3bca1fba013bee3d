// vkview: the window of a screen. The first program on a screen starts it
// with the screen file's path; it shows the frame, feeds the keyboard and
// plays the beeper until the window is closed or that program ends.
#include <SDL.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "event_wait.h"
#include "platform/command_line.h"
#include "platform/device.h"
#include "settings.h"
#include "viewer.h"
#include "window.h"

namespace vk::viewer {
namespace {

// With no session bus named, the D-Bus library that SDL asks for the input
// method would start one (dbus-launch --autolaunch) and leave it running
// after the window. A bus the session runs is still found where the
// library looks by itself, in the runtime folder.
void start_no_session_bus() {
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (bus && *bus) return;
    const char* run = std::getenv("XDG_RUNTIME_DIR");
    struct stat st;
    if (run && *run && stat((std::string(run) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) return;
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/dev/null", 1);  // refused at once
}

// SDL's video, started for the viewer's life. A window on a desktop, not
// SDL's off-screen fallback: with no display the programs must hear that
// there is none.
class SdlVideo {
public:
    explicit SdlVideo(Device& d) {
        start_no_session_bus();
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        const char* x11 = std::getenv("DISPLAY");
        // A Wayland desktop's own driver, for its scale factor: through
        // XWayland the compositor would enlarge a scaled desktop's window.
        if (!std::getenv("SDL_VIDEODRIVER"))
            SDL_SetHint(SDL_HINT_VIDEODRIVER, wayland && *wayland ? "wayland,x11" : "x11");
        // The close button is a request the viewer may hold, not an end.
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        // A long composition whole, not cut at 32 bytes (about ten kana).
        SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            viewer_failed(d, std::string("no window could be opened on the display \"") +
                                 (x11 && *x11 ? x11
                                  : wayland   ? wayland
                                              : "") +
                                 "\" (" + SDL_GetError() + ")");
            return;
        }
        started_ = true;
    }
    ~SdlVideo() { SDL_Quit(); }
    SdlVideo(const SdlVideo&) = delete;
    SdlVideo& operator=(const SdlVideo&) = delete;
    bool started() const { return started_; }

private:
    bool started_ = false;
};

int run(Device& d) {
    block_sleep_signals();
    // The creator's end, however it comes, ends the window's sleep.
    prctl(PR_SET_PDEATHSIG, wake_signal);
    if (getppid() != d.creator_pid) creator_ended(d);  // it ended before that
    SdlVideo video(d);
    if (!video.started()) return 1;
    std::unique_ptr<Window> window;
    const std::string settings_file = settings_path();
    try {
        window = std::make_unique<Window>(title_of(d), load_settings(settings_file));
    } catch (const std::exception& e) {
        viewer_failed(d, std::string("no window could be opened: ") + e.what());
        return 1;
    }
    Viewer(d, std::move(window), settings_file).run();
    return 0;
}

}  // namespace
}  // namespace vk::viewer

int main(int argc, char** argv) {
    const std::string first = argc > 1 ? argv[1] : "";
    if (argc == 2 && first == "--help") {
        std::printf(
            "Usage: vkview SCREEN\n"
            "       vkview --help | --version\n"
            "The window of the Vesk suite: it shows the screen file SCREEN, feeds it the\n"
            "keyboard and plays its beeper. The programs start it themselves; nobody\n"
            "needs to. More: man vkview\n");
        return 0;
    }
    if (argc == 2 && first == "--version") {
        std::printf("%s\n", vk::version_line("vkview").c_str());
        return 0;
    }
    if (argc != 2 || first.starts_with('-')) {
        std::fprintf(stderr, "usage: vkview SCREEN (the programs start it themselves)\n");
        return 2;
    }
    try {
        vk::ScreenFile file = vk::ScreenFile::attach(argv[1]);
        return vk::viewer::run(file.device());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vkview: %s\n", e.what());
        return 1;
    }
}
