// What the real window's tests share: a private desktop (an X server of a
// chosen size, with a window manager when asked), and the probe run on it
// with its window found and given the keyboard. Its window settings live in
// the test's own folder, never the user's.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/device.h"
#include "platform/display/frame.h"
#include "tests/support/files.h"
#include "tests/support/wait.h"
#include "xvfb.h"

namespace vk::window_test {

using vk_test::eventually;

inline const std::string probe = std::string(VK_BIN_DIR) + "/viewer_probe";
// How long a window may take to open in these tests, as the programs are
// told through VK_WINDOW_OPEN_MS (tests/viewer/CMakeLists.txt).
inline constexpr int window_open_ms = VK_WINDOW_OPEN_MS;

inline bool viewer_running_on(const std::string& screen_path) {
    for (const auto& p : std::filesystem::directory_iterator("/proc")) {
        const std::string cmd = vk_test::read_file(p.path() / "cmdline");  // "" for a process gone meanwhile
        if (cmd.find("vkview") != std::string::npos && cmd.find(screen_path) != std::string::npos) return true;
    }
    return false;
}

// Where the window's pixels first differ from the screen's composed frame
// (the cursor in blink phase `cursor_on`), or "" when they match at every
// dot (the window scales each dot by a whole number).
inline std::string frame_difference(xtest::XClient& client, unsigned long w, const Device& d, bool cursor_on = true) {
    int width = 0, height = 0;
    const std::vector<uint32_t> got = client.pixels(w, width, height);
    const int scale = width / screen_width;
    if (scale < 1 || width != screen_width * scale || height != screen_height * scale)
        return "window is " + std::to_string(width) + "x" + std::to_string(height);
    std::vector<uint32_t> want(screen_width * screen_height);
    compose_frame(d, want.data(), cursor_on);
    for (int y = 0; y < screen_height; ++y)
        for (int x = 0; x < screen_width; ++x) {
            const uint32_t g = got[static_cast<std::size_t>((y * scale + scale / 2) * width + x * scale + scale / 2)];
            const uint32_t s = want[static_cast<std::size_t>(y * screen_width + x)] & 0xFFFFFF;
            if (g != s) {
                char buf[96];
                std::snprintf(buf, sizeof buf, "dot %d,%d is %06X, the screen has %06X", x, y, g, s);
                return buf;
            }
        }
    return "";
}

// A private X server of `width` by `height`, and Openbox managing its
// windows when `managed` (as on a light desktop).
struct Desktop {
    explicit Desktop(int width = 1920, int height = 1080, bool managed = false) : x(width, height), xc(x.display()) {
        if (managed)
            wm = std::make_unique<xtest::Process>(std::vector<std::string>{"/usr/bin/openbox"},
                                                  std::vector<std::string>{"DISPLAY=" + x.display()});
    }
    // Whether the window manager (if any) has taken the screen.
    bool ready() {
        return !wm || eventually([&] { return xc.window_manager(); }, 10000);
    }

    xtest::Xvfb x;
    xtest::XClient xc;
    std::unique_ptr<xtest::Process> wm;
};

// The probe on a desktop, in `dir`, with its window settings in dir/config.
struct ProbeRun {
    std::unique_ptr<xtest::Process> program;
    std::string screen_path;
    std::unique_ptr<ScreenFile> screen;
    unsigned long win = 0;

    // Starts it and attaches to its screen once the window is up (a
    // failure is the caller's: ASSERT_NO_FATAL_FAILURE).
    void start(Desktop& desk, const std::filesystem::path& dir, std::vector<std::string> env = {}) {
        env.push_back("DISPLAY=" + desk.x.display());
        env.push_back("XDG_CONFIG_HOME=" + (dir / "config").string());
        program = std::make_unique<xtest::Process>(std::vector<std::string>{probe}, env, dir.string());
        const std::string first = program->line(window_open_ms);
        ASSERT_TRUE(first.starts_with("screen ")) << "probe said \"" << first << "\": " << program->error_text();
        screen_path = first.substr(7);
        screen = std::make_unique<ScreenFile>(ScreenFile::attach(screen_path));
        ASSERT_EQ(screen->device().viewer_state.load(), static_cast<uint32_t>(ViewerState::ready));
        // Its own window, not one of an earlier run that a starved server still lists.
        const pid_t viewer = screen->device().driver_pid;
        ASSERT_TRUE(eventually([&] { return (win = desk.xc.find_window("viewer_probe", viewer)) != 0; }))
            << "no window titled viewer_probe";
        ASSERT_TRUE(eventually([&] { return desk.xc.focus(win); })) << "the window never took the keyboard";
    }

    // Gives the window the keyboard, types `keys` (xdotool's names, each a
    // key the probe reads) and waits until the probe has read them.
    void type(Desktop& desk, const std::string& keys) {
        ASSERT_TRUE(eventually([&] { return desk.xc.focus(win); })) << "the window does not take the keyboard";
        ASSERT_EQ(xtest::xdotool(desk.x.display(), "key --delay 30 " + keys), 0);
        for (std::size_t at = 0; at != std::string::npos; at = keys.find(' ', at + 1))
            ASSERT_TRUE(program->line(5000).starts_with("key ")) << "the probe did not read all of " << keys;
    }

    // Ends the probe with 'q' and waits until its window program has ended
    // and its window has left the desktop (a starved X server and window
    // manager drop it seconds later): the next window is placed clear of the
    // windows still up, and the keyboard goes on to another only then.
    void quit(Desktop& desk) {
        ASSERT_NO_FATAL_FAILURE(type(desk, "q"));
        ASSERT_EQ(program->wait(), 0);
        ASSERT_TRUE(eventually([&] { return !viewer_running_on(screen_path); }, 20000))
            << "the window outlived the probe";
        ASSERT_TRUE(eventually([&] { return desk.xc.gone(win); }, 20000)) << "the window stays on the desktop";
    }
};

}  // namespace vk::window_test
