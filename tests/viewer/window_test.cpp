// The real window under Xvfb: real key events in, the presented frame out.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/display/frame.h"
#include "platform/screen.h"
#include "tests/support/files.h"
#include "tests/support/wait.h"
#include "xvfb.h"

namespace vk {
namespace {

const std::string probe = std::string(VK_BIN_DIR) + "/viewer_probe";

// Where the window's pixels first differ from the screen's composed frame,
// or "" when they match at every dot (the window scales each dot).
std::string frame_difference(xtest::XClient& x, unsigned long w, const Device& d) {
    int width = 0, height = 0;
    const std::vector<uint32_t> got = x.pixels(w, width, height);
    const int scale = width / screen_width;
    if (scale < 1 || width != screen_width * scale || height != screen_height * scale)
        return "window is " + std::to_string(width) + "x" + std::to_string(height);
    std::vector<uint32_t> want(screen_width * screen_height);
    compose_frame(d, want.data(), true);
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

using vk_test::eventually;

bool viewer_running_on(const std::string& screen_path) {
    for (const auto& p : std::filesystem::directory_iterator("/proc")) {
        const std::string cmd = vk_test::read_file(p.path() / "cmdline");  // "" for a process gone meanwhile
        if (cmd.find("vkview") != std::string::npos && cmd.find(screen_path) != std::string::npos) return true;
    }
    return false;
}

class RealWindow : public ::testing::Test {
protected:
    // Starts the probe on the X server and attaches to its screen once the window is up.
    void start(std::vector<std::string> env = {}) {
        xc.bind_keysym("U3042");  // the test's あ, before the window reads the keyboard map
        env.push_back("DISPLAY=" + x.display());
        program = std::make_unique<xtest::Process>(std::vector<std::string>{probe}, env, dir.string());
        const std::string first = program->line();
        ASSERT_TRUE(first.starts_with("screen ")) << "probe said \"" << first << "\": " << program->error_text();
        screen_path = first.substr(7);
        screen = std::make_unique<ScreenFile>(ScreenFile::attach(screen_path));
        ASSERT_EQ(screen->device().viewer_state.load(), static_cast<uint32_t>(ViewerState::ready));
        // Its own window, not one of an earlier round the server still lists.
        const pid_t viewer = screen->device().driver_pid;
        ASSERT_TRUE(eventually([&] { return (win = xc.find_window("viewer_probe", viewer)) != 0; }))
            << "no window titled viewer_probe";
        ASSERT_TRUE(eventually([&] { return xc.focus(win); })) << "the window never took the keyboard";
    }

    xtest::Xvfb x;
    xtest::XClient xc{x.display()};
    vk_test::ScratchDir scratch;
    const std::filesystem::path dir = scratch.path();
    std::unique_ptr<xtest::Process> program;
    std::string screen_path;
    std::unique_ptr<ScreenFile> screen;
    unsigned long win = 0;
};

TEST_F(RealWindow, TypedKeysReachTheProgramAndTheWindowShowsItsFrame) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(frame_difference(xc, win, screen->device()).empty() ||
                eventually([&] { return frame_difference(xc, win, screen->device()).empty(); }))
        << frame_difference(xc, win, screen->device());

    ASSERT_EQ(xtest::xdotool(x.display(), "key --delay 30 a KP_8 Up Return Escape BackSpace 8 Num_Lock KP_2 Num_Lock"),
              0);
    ASSERT_EQ(xtest::xdotool(x.display(), "key --delay 30 A U3042"), 0);
    const char* want[] = {"1D61", "4338", "3A00", "1C0D", "001B", "0E08", "0838", "4B32", "1D41", "0082", "00A0"};
    for (const char* code : want) EXPECT_EQ(program->line(3000), std::string("key ") + code);

    // The program's reaction, as the window shows it.
    EXPECT_TRUE(eventually([&] { return frame_difference(xc, win, screen->device()).empty(); }, 2000))
        << frame_difference(xc, win, screen->device());

    ASSERT_EQ(xtest::xdotool(x.display(), "key F12"), 0);
    EXPECT_TRUE(eventually([&] {
        for (const auto& f : std::filesystem::directory_iterator(dir))
            if (f.path().extension() == ".png" && f.path().filename().string().starts_with("viewer_probe-"))
                return true;
        return false;
    })) << "no screenshot in the current folder";

    ASSERT_EQ(xtest::xdotool(x.display(), "key q"), 0);
    EXPECT_EQ(program->line(3000), "key 1071");
    EXPECT_EQ(program->wait(), 0);
    EXPECT_TRUE(eventually([&] { return !viewer_running_on(screen_path); })) << "vkview outlived its creator";
}

TEST_F(RealWindow, ClosingTheWindowEndsTheProgram) {
    ASSERT_NO_FATAL_FAILURE(start());
    xc.close(win);
    EXPECT_EQ(program->wait(), 0);
    EXPECT_TRUE(eventually([&] { return !viewer_running_on(screen_path); }));
}

TEST_F(RealWindow, CreatorsEndLetsItsBeepPlayOut) {
    // SDL's disk driver stands for the sound card: what was played, in a file.
    const std::filesystem::path sound = dir / "sound.raw";
    program =
        std::make_unique<xtest::Process>(std::vector<std::string>{probe},
                                         std::vector<std::string>{"DISPLAY=" + x.display(), "SDL_AUDIODRIVER=disk",
                                                                  "SDL_DISKAUDIOFILE=" + sound.string()},
                                         dir.string());
    const std::string said = program->line();
    ASSERT_TRUE(said.starts_with("screen ")) << said;
    screen_path = said.substr(7);
    ASSERT_TRUE(eventually([&] { return (win = xc.find_window("viewer_probe")) != 0; }));
    ASSERT_TRUE(eventually([&] { return xc.focus(win); })) << "the window never took the keyboard";
    usleep(300'000);                                       // the sound device opens beside the window
    ASSERT_EQ(xtest::xdotool(x.display(), "key b q"), 0);  // a beep, and the end at once
    EXPECT_EQ(program->wait(), 0);
    ASSERT_TRUE(eventually([&] { return !viewer_running_on(screen_path); })) << "vkview outlived its creator";
    std::ifstream in(sound, std::ios::binary);
    std::vector<float> s;
    for (float v; in.read(reinterpret_cast<char*>(&v), sizeof v);) s.push_back(v);
    std::size_t first = 0, last = 0, crossings = 0;
    for (std::size_t i = 1; i < s.size(); ++i) {
        if (s[i] != 0 && !first) first = i;
        if (s[i] != 0) last = i;
        if (first && (s[i - 1] < 0) != (s[i] < 0)) ++crossings;
    }
    // 0.1 s of 2 kHz at 48000 samples a second: 4800 samples, 400 edges;
    // within 8 %, as the disk driver's sleeps make its clock run slow (by up
    // to 4 % on a loaded machine). A beep cut short at the end loses far more.
    ASSERT_GT(first, 0u) << "no sound in " << s.size() << " samples";
    EXPECT_NEAR(static_cast<double>(last - first), 4800, 384);
    EXPECT_NEAR(static_cast<double>(crossings), 400, 32);
}

// Where the whole screen differs from the frame shown full screen: centred,
// scaled by a whole number, black around it; "" when it matches.
std::string full_screen_difference(xtest::XClient& x, const Device& d) {
    int width = 0, height = 0;
    const std::vector<uint32_t> got = x.pixels(x.root(), width, height);
    const int scale = std::min(width / screen_width, height / screen_height);
    const int left = (width - screen_width * scale) / 2, top = (height - screen_height * scale) / 2;
    std::vector<uint32_t> want(screen_width * screen_height);
    compose_frame(d, want.data(), true);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int fx = (x - left) / scale, fy = (y - top) / scale;
            const bool inside = x >= left && y >= top && fx < screen_width && fy < screen_height;
            // Inside, each dot's middle pixel; outside, every pixel.
            if (inside && ((x - left) % scale != scale / 2 || (y - top) % scale != scale / 2)) continue;
            const uint32_t s = inside ? want[static_cast<std::size_t>(fy * screen_width + fx)] & 0xFFFFFF : 0;
            const uint32_t g = got[static_cast<std::size_t>(y * width + x)];
            if (g != s) {
                char buf[128];
                std::snprintf(buf, sizeof buf, "screen pixel %d,%d is %06X, not %06X (%s)", x, y, g, s,
                              inside ? "the frame" : "the border");
                return buf;
            }
        }
    return "";
}

// Under a window manager (Openbox, as on a light desktop): Alt+Enter shows
// the frame whole and centred at a whole scale, Alt+Enter again gives the
// window back as it was.
TEST_F(RealWindow, FullScreenAndBackUnderAWindowManager) {
    xtest::Process wm({"/usr/bin/openbox"}, {"DISPLAY=" + x.display()});
    ASSERT_TRUE(eventually([&] { return xc.window_manager(); }, 10000)) << "Openbox did not take the screen";
    ASSERT_NO_FATAL_FAILURE(start());
    const Device& d = screen->device();
    ASSERT_TRUE(eventually([&] { return frame_difference(xc, win, d).empty(); })) << frame_difference(xc, win, d);
    int width = 0, height = 0;
    xc.pixels(win, width, height);
    const auto at = xc.position(win);

    ASSERT_EQ(xtest::xdotool(x.display(), "key alt+Return"), 0);
    EXPECT_TRUE(eventually([&] { return full_screen_difference(xc, d).empty(); })) << full_screen_difference(xc, d);

    ASSERT_EQ(xtest::xdotool(x.display(), "key alt+Return"), 0);
    auto as_before = [&] {
        int w = 0, h = 0;
        xc.pixels(win, w, h);
        return w == width && h == height && xc.position(win) == at && frame_difference(xc, win, d).empty();
    };
    EXPECT_TRUE(eventually(as_before)) << "window " << width << "x" << height << " at " << at.first << "," << at.second
                                       << " before; now at " << xc.position(win).first << "," << xc.position(win).second
                                       << ": " << frame_difference(xc, win, d);
    xc.close(win);
    EXPECT_EQ(program->wait(), 0);
}

// When its creator ends, the window keeps the last screen (the probe's last
// key code, written just before it ended), until a key or the close button.
// The stay is lengthened here, so a slow machine still finds it up.
TEST_F(RealWindow, TheCreatorsLastScreenStaysUntilAKeyOrTheCloseButton) {
    for (const char* dismiss : {"key", "close"}) {
        SCOPED_TRACE(dismiss);
        ASSERT_NO_FATAL_FAILURE(start({"VK_LAST_SCREEN_MS=60000"}));
        ASSERT_EQ(xtest::xdotool(x.display(), "key q"), 0);
        EXPECT_EQ(program->wait(), 0);
        EXPECT_TRUE(eventually([&] {
            return xc.find_window("viewer_probe", screen->device().driver_pid) &&
                   frame_difference(xc, win, screen->device()).empty();
        })) << "the last screen is not shown: "
            << frame_difference(xc, win, screen->device());
        if (std::string(dismiss) == "key") ASSERT_EQ(xtest::xdotool(x.display(), "key x"), 0);
        else xc.close(win);
        // The window program ends; a starved X server may take seconds more
        // to drop its window, which the next round tells from its own.
        ASSERT_TRUE(eventually([&] { return !viewer_running_on(screen_path); }, 20000))
            << "still up after the " << dismiss;
    }
}

// The sound device may take seconds to open, or never (here its file is a
// pipe nobody reads). A window closed meanwhile still goes at once.
TEST_F(RealWindow, ClosingWhileTheSoundDeviceOpensTakesTheWindowAway) {
    const std::string pipe = (dir / "sound.fifo").string();
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    struct Unblock {  // a window that waits on the pipe would outlive the test
        const std::string& pipe;
        ~Unblock() { close(open(pipe.c_str(), O_RDONLY | O_NONBLOCK)); }
    } unblock{pipe};
    ASSERT_NO_FATAL_FAILURE(start({"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + pipe}));
    xc.close(win);
    EXPECT_EQ(program->wait(), 0);
    EXPECT_TRUE(eventually([&] { return !viewer_running_on(screen_path); }, 20000))
        << "the window waits for the sound device";
}

// The processes named `name` whose environment holds `setting`.
std::vector<pid_t> processes_with(const std::string& name, const std::string& setting) {
    std::vector<pid_t> out;
    for (const auto& p : std::filesystem::directory_iterator("/proc")) {
        const std::string comm = vk_test::read_file(p.path() / "comm");
        if (comm != name + "\n") continue;
        const std::string env = vk_test::read_file(p.path() / "environ");
        if (env.find(setting + '\0') != std::string::npos || env.ends_with(setting))
            out.push_back(std::atoi(p.path().filename().c_str()));
    }
    return out;
}

// Where no session bus is named, the window starts none: the D-Bus
// library's autolaunch (dbus-launch) would leave a dbus-daemon running
// after it. Where dbus-launch is not installed, a stand-in on the PATH
// tells whether it was run.
TEST_F(RealWindow, NoSessionBusIsStartedForIt) {
    const std::string mark = "VK_TEST_MARK=" + std::to_string(getpid()) + dir.filename().string();
    std::filesystem::create_directory(dir / "bin");
    const std::filesystem::path ran = dir / "dbus-launch-ran";
    scratch.write("bin/dbus-launch", "#!/bin/sh\necho \"$@\" > " + ran.string() + "\nexit 1\n");
    std::filesystem::permissions(dir / "bin/dbus-launch", std::filesystem::perms::owner_all);
    const char* path = std::getenv("PATH");
    ASSERT_NO_FATAL_FAILURE(start({"DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR=" + dir.string(),
                                   "PATH=" + (dir / "bin").string() + ":" + (path ? path : "/usr/bin:/bin"), mark}));
    xc.close(win);
    EXPECT_EQ(program->wait(), 0);
    EXPECT_FALSE(std::filesystem::exists(ran)) << "dbus-launch was run: " << vk_test::read_file(ran);
    for (const char* bus : {"dbus-launch", "dbus-daemon"})
        for (pid_t p : processes_with(bus, mark)) {
            ADD_FAILURE() << bus << " " << p << " was started for the window";
            kill(p, SIGTERM);
        }
}

TEST(NoWindow, AWindowThatNeverOpensIsNotLeftBehind) {
    // A window program stuck on its way up, as under a window manager that never maps it.
    vk_test::ScratchDir dir;
    std::filesystem::copy_file(probe, dir.path() / "viewer_probe");
    dir.write("vkview", "#!/bin/sh\necho $$ > \"$(dirname \"$0\")/vkview.pid\"\nexec sleep 60\n");
    std::filesystem::permissions(dir.path() / "vkview", std::filesystem::perms::owner_all);
    // Its 10 s, shortened: the give-up is the same at any length.
    xtest::Process program({(dir.path() / "viewer_probe").string()}, {"DISPLAY=:65000", "VK_WINDOW_OPEN_MS=500"},
                           dir.path().string());
    EXPECT_TRUE(program.line(20000).starts_with("screen "));
    EXPECT_EQ(program.wait(), 1);
    const std::string err = program.error_text();
    EXPECT_NE(err.find("the window did not open within 0.5 seconds"), std::string::npos) << err;
    const pid_t stuck = std::atoi(dir.read("vkview.pid").c_str());
    ASSERT_GT(stuck, 0);
    EXPECT_FALSE(std::filesystem::exists("/proc/" + std::to_string(stuck))) << "the stuck window program outlived it";
}

TEST(NoWindow, ProgramEndsWithTheReasonAndAFailingStatus) {
    // A display that no server answers: vkview cannot open its window.
    xtest::Process program({probe}, {"DISPLAY=:65000"});
    EXPECT_TRUE(program.line().starts_with("screen "));  // it got as far as its prompt
    EXPECT_EQ(program.wait(), 1);
    const std::string err = program.error_text();
    EXPECT_NE(err.find("graphics: "), std::string::npos) << err;
    EXPECT_NE(err.find("no window could be opened"), std::string::npos) << err;
}

}  // namespace
}  // namespace vk
