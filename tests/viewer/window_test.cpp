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

#include "platform/harness/harness.h"
#include "platform/screen.h"
#include "tests/viewer/real_window.h"

namespace vk {
namespace {

using window_test::probe;
using window_test::viewer_running_on;
using window_test::window_open_ms;

using vk_test::eventually;
using window_test::frame_difference;

class RealWindow : public ::testing::Test {
public:
    // Starts the probe on the X server and attaches to its screen once the window is up.
    void start(std::vector<std::string> env = {}) {
        xc.bind_keysym("U3042");  // the test's あ, before the window reads the keyboard map
        run.start(desk, dir, std::move(env));
    }

    window_test::Desktop desk;
    xtest::Xvfb& x = desk.x;
    xtest::XClient& xc = desk.xc;
    vk_test::ScratchDir scratch;
    const std::filesystem::path dir = scratch.path();
    window_test::ProbeRun run;
    std::unique_ptr<xtest::Process>& program = run.program;
    std::string& screen_path = run.screen_path;
    std::unique_ptr<ScreenFile>& screen = run.screen;
    unsigned long& win = run.win;
};

TEST_F(RealWindow, TypedKeysReachTheProgramAndTheWindowShowsItsFrame) {
    ASSERT_NO_FATAL_FAILURE(start({"HOME=" + dir.string(), "XDG_PICTURES_DIR"}));
    ASSERT_TRUE(frame_difference(xc, win, screen->device()).empty() ||
                eventually([&] { return frame_difference(xc, win, screen->device()).empty(); }))
        << frame_difference(xc, win, screen->device());

    ASSERT_EQ(xtest::xdotool(x.display(), "key --delay 30 a KP_8 Up Return Escape BackSpace 8 Num_Lock KP_2 Num_Lock"),
              0);
    ASSERT_EQ(xtest::xdotool(x.display(), "key --delay 30 A U3042"), 0);  // あ: one key, its lead byte
    const char* want[] = {"1D61", "4338", "3A00", "1C0D", "001B", "0E08", "0838", "4B32", "1D41", "0082"};
    for (const char* code : want) EXPECT_EQ(program->line(3000), std::string("key ") + code);

    // The program's reaction, as the window shows it.
    EXPECT_TRUE(eventually([&] { return frame_difference(xc, win, screen->device()).empty(); }, 2000))
        << frame_difference(xc, win, screen->device());

    // F12 saves a screenshot into the desktop's pictures folder and says so
    // in the title, for a while, its path whole and the home folder "~".
    // Where the desktop names none but the home folder, it goes into the
    // current folder (here the home).
    auto f12 = [&](const std::filesystem::path& folder, const std::string& shown) {
        ASSERT_EQ(xtest::xdotool(x.display(), "key F12"), 0);
        std::string said;
        ASSERT_TRUE(eventually([&] { return (said = xc.title(win)).starts_with("viewer_probe - saved "); }))
            << "the title says \"" << said << "\"";
        const std::string shot = said.substr(said.find("saved ") + 6);
        EXPECT_TRUE(shot.starts_with(shown + "viewer_probe-") && shot.ends_with(".png")) << shot;
        EXPECT_TRUE(std::filesystem::exists(folder / shot.substr(shown.size()))) << "no screenshot " << shot;
        EXPECT_TRUE(eventually([&] { return xc.title(win) == "viewer_probe"; }))
            << "the notice stays: " << xc.title(win);
    };
    ASSERT_NO_FATAL_FAILURE(f12(dir, "~/"));
    std::filesystem::create_directories(dir / "Bilder");
    scratch.write("config/user-dirs.dirs", "# written by xdg-user-dirs-update\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    ASSERT_NO_FATAL_FAILURE(f12(dir / "Bilder", "~/Bilder/"));

    ASSERT_EQ(xtest::xdotool(x.display(), "key q"), 0);
    EXPECT_EQ(program->line(3000), "key 1071");
    EXPECT_EQ(program->wait(), 0);
    EXPECT_TRUE(eventually([&] { return !viewer_running_on(screen_path); })) << "vkview outlived its creator";
}

// At a text prompt the window's text input is on, at single keys off; a
// typed character that Shift-JIS cannot hold is not typed there: one beep,
// the rest of the text kept.
TEST_F(RealWindow, AtATextPromptACharacterShiftJisCannotHoldBeepsAndTheRestIsTyped) {
    xc.bind_keysym("U1F600");  // 😀
    ASSERT_NO_FATAL_FAILURE(start());
    Device& d = screen->device();
    EXPECT_FALSE(input_method_is_on(d));
    ASSERT_EQ(xtest::xdotool(x.display(), "key p"), 0);
    EXPECT_EQ(program->line(3000), "key 1970");
    ASSERT_TRUE(eventually([&] { return input_method_is_on(d) && program_waits(d); })) << "no prompt for the window";
    TraceReader trace;
    trace.read(d);
    ASSERT_EQ(xtest::xdotool(x.display(), "key --delay 30 a U1F600 U3042 Return"), 0);
    EXPECT_EQ(program->line(3000), "word 61 82 A0");
    EXPECT_EQ(trace.read(d), "beep\n");
    EXPECT_TRUE(eventually([&] { return !input_method_is_on(d); })) << "still on at single keys";
    ASSERT_NO_FATAL_FAILURE(run.quit(desk));
}

TEST_F(RealWindow, TheTitleNamesTheProgramFromTheFirstFrame) {
    xc.watch_mapping();
    program = std::make_unique<xtest::Process>(
        std::vector<std::string>{probe},
        std::vector<std::string>{"DISPLAY=" + x.display(), "XDG_CONFIG_HOME=" + (dir / "config").string()},
        dir.string());
    EXPECT_EQ(xc.next_mapped_title(), "viewer_probe");
}

TEST_F(RealWindow, ClosingTheWindowEndsTheProgram) {
    ASSERT_NO_FATAL_FAILURE(start());
    xc.close(win);
    EXPECT_EQ(program->wait(), 0);
    EXPECT_TRUE(eventually([&] { return !viewer_running_on(screen_path); }));
}

// The probe beeps and ends at once; what the sound card played, sample by
// sample (SDL's disk driver stands for it: what was played, in a file).
std::vector<float> beep_and_end(RealWindow& t) {
    const std::filesystem::path sound = t.dir / "sound.raw";
    std::filesystem::remove(sound);  // an earlier run's
    t.program =
        std::make_unique<xtest::Process>(std::vector<std::string>{probe},
                                         std::vector<std::string>{"DISPLAY=" + t.x.display(), "SDL_AUDIODRIVER=disk",
                                                                  "SDL_DISKAUDIOFILE=" + sound.string(),
                                                                  "XDG_CONFIG_HOME=" + (t.dir / "config").string()},
                                         t.dir.string());
    const std::string said = t.program->line(window_open_ms);
    EXPECT_TRUE(said.starts_with("screen ")) << said;
    t.screen_path = said.substr(std::min<std::size_t>(7, said.size()));
    EXPECT_TRUE(eventually([&] { return (t.win = t.xc.find_window("viewer_probe")) != 0; }));
    EXPECT_TRUE(eventually([&] { return t.xc.focus(t.win); })) << "the window never took the keyboard";
    // The disk driver makes its file as the sound device opens beside the window.
    EXPECT_TRUE(eventually([&] { return std::filesystem::exists(sound); })) << "the sound device never opened";
    EXPECT_EQ(xtest::xdotool(t.x.display(), "key b q"), 0);  // a beep, and the end at once
    EXPECT_EQ(t.program->wait(), 0);
    EXPECT_TRUE(eventually([&] { return !viewer_running_on(t.screen_path); })) << "vkview outlived its creator";
    std::ifstream in(sound, std::ios::binary);
    std::vector<float> s;
    for (float v; in.read(reinterpret_cast<char*>(&v), sizeof v);) s.push_back(v);
    return s;
}

TEST_F(RealWindow, CreatorsEndLetsItsBeepPlayOut) {
    const std::vector<float> s = beep_and_end(*this);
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

// Muted (F9, kept in the settings), the beeper plays silence; at a volume
// of 40 %, its tone that much quieter.
TEST_F(RealWindow, TheBeeperKeepsItsVolumeAndMute) {
    std::filesystem::create_directories(dir / "config/vesk");
    for (const auto& [setting, loudest] : {std::pair{"mute yes\n", 0.0f}, {"volume 40\n", 0.1f}}) {
        SCOPED_TRACE(setting);
        scratch.write("config/vesk/window.conf", setting);
        const std::vector<float> s = beep_and_end(*this);
        ASSERT_GT(s.size(), 4800u) << "the sound device played too little";
        float most = 0;
        for (const float v : s) most = std::max(most, std::abs(v));
        EXPECT_NEAR(most, loudest, 0.01f);
    }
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
