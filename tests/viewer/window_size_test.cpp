// The real window's size under a window manager, as a person uses it: its
// first size on a screen, any size after with the picture sharp and even,
// full screen, found as it was left at the next start (a FIFO for its
// settings file not waited on); and the close that
// is held while an editor has unsaved edits.
#include <signal.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/viewer/geometry.h"
#include "tests/viewer/picture_reading.h"
#include "tests/viewer/real_window.h"

namespace vk::window_test {
namespace {

using viewer::Proportions;

std::string size_of(xtest::XClient& xc, unsigned long win) {
    int w = 0, h = 0;
    xc.pixels(win, w, h);
    return std::to_string(w) + "x" + std::to_string(h);
}

// Where the picture in `window` (the root: the whole screen) is not as it
// must be, or "".
std::string picture_fault(xtest::XClient& xc, unsigned long window, Proportions p = Proportions::square) {
    int w = 0, h = 0;
    const std::vector<uint32_t> px = xc.pixels(window, w, h);
    return vk_test::picture_fault(vk_test::read_picture(px, w, h, vk_test::not_black), w, h, p);
}

class WindowSize : public ::testing::Test {
protected:
    vk_test::ScratchDir scratch;
    const std::filesystem::path dir = scratch.path();
};

TEST_F(WindowSize, TheFirstSizeFitsTheScreenAndFullScreenFillsIt) {
    struct Case {
        int screen_w, screen_h;
        const char* first;
    };
    for (const Case c : {Case{1366, 768, "960x600"}, Case{1920, 1080, "1280x800"}}) {
        SCOPED_TRACE(std::to_string(c.screen_w) + "x" + std::to_string(c.screen_h));
        Desktop desk(c.screen_w, c.screen_h, true);
        ASSERT_TRUE(desk.ready()) << "Openbox did not take the screen";
        ProbeRun run;
        std::filesystem::remove_all(dir / "config");  // a first start
        ASSERT_NO_FATAL_FAILURE(run.start(desk, dir));
        ASSERT_NO_FATAL_FAILURE(run.type(desk, "g"));
        EXPECT_EQ(size_of(desk.xc, run.win), c.first);
        EXPECT_TRUE(eventually([&] { return picture_fault(desk.xc, run.win).empty(); }))
            << picture_fault(desk.xc, run.win);
        const auto at = desk.xc.position(run.win);

        ASSERT_EQ(xtest::xdotool(desk.x.display(), "key F11"), 0);
        EXPECT_TRUE(eventually([&] { return picture_fault(desk.xc, desk.xc.root()).empty(); }))
            << "full screen: " << picture_fault(desk.xc, desk.xc.root());

        // Alt+Enter, the other full-screen key, gives the window back as it was.
        ASSERT_EQ(xtest::xdotool(desk.x.display(), "key alt+Return"), 0);
        EXPECT_TRUE(eventually([&] {
            return size_of(desk.xc, run.win) == c.first && desk.xc.position(run.win) == at &&
                   picture_fault(desk.xc, run.win).empty();
        })) << "now "
            << size_of(desk.xc, run.win) << " at " << desk.xc.position(run.win).first << ","
            << desk.xc.position(run.win).second << ", was at " << at.first << "," << at.second << ": "
            << picture_fault(desk.xc, run.win);
        ASSERT_NO_FATAL_FAILURE(run.quit(desk));
    }
}

TEST_F(WindowSize, AtAnOddSizeOrMaximisedThePictureKeepsItsShapeAndEvenPixels) {
    // Square pixels, then the old monitor's proportions, whose lines may
    // differ in height by one screen pixel.
    for (const Proportions p : {Proportions::square, Proportions::old_monitor}) {
        SCOPED_TRACE(p == Proportions::square ? "square" : "4:3");
        std::filesystem::create_directories(dir / "config/vesk");
        scratch.write("config/vesk/window.conf", p == Proportions::square ? "" : "proportions 4:3\n");
        Desktop desk(1920, 1080, true);
        ASSERT_TRUE(desk.ready()) << "Openbox did not take the screen";
        ProbeRun run;
        ASSERT_NO_FATAL_FAILURE(run.start(desk, dir));
        ASSERT_NO_FATAL_FAILURE(run.type(desk, "g"));
        desk.xc.resize(run.win, 1001, 657);
        EXPECT_TRUE(eventually([&] {
            return size_of(desk.xc, run.win) == "1001x657" && picture_fault(desk.xc, run.win, p).empty();
        })) << size_of(desk.xc, run.win)
            << ": " << picture_fault(desk.xc, run.win, p);

        desk.xc.maximise(run.win);
        int w = 0, h = 0;
        EXPECT_TRUE(eventually([&] {
            desk.xc.pixels(run.win, w, h);
            return w > 1800 && h > 900 && picture_fault(desk.xc, run.win, p).empty();
        })) << "maximised to "
            << w << "x" << h << ": " << picture_fault(desk.xc, run.win, p);
        ASSERT_NO_FATAL_FAILURE(run.quit(desk));
    }
}

// F11 from a maximised window, and back: maximised again. Left at full
// screen, the window remembers the state it goes back to, and the next
// start's F11 gives that back.
TEST_F(WindowSize, LeavingFullScreenGivesBackTheMaximisedWindow) {
    Desktop desk(1920, 1080, true);
    ASSERT_TRUE(desk.ready()) << "Openbox did not take the screen";
    auto maximised = [&](unsigned long win) {
        int w = 0, h = 0;
        desk.xc.pixels(win, w, h);
        return w == 1920 && h > 900 && h < 1080;  // below Openbox's title bar
    };
    auto full = [&](unsigned long win) { return desk.xc.size(win) == desk.xc.size(desk.xc.root()); };
    ProbeRun first;
    ASSERT_NO_FATAL_FAILURE(first.start(desk, dir));
    desk.xc.maximise(first.win);
    ASSERT_TRUE(eventually([&] { return maximised(first.win); })) << size_of(desk.xc, first.win);
    for (const char* key : {"F11", "alt+Return"}) {
        SCOPED_TRACE(key);
        ASSERT_EQ(xtest::xdotool(desk.x.display(), std::string("key ") + key), 0);
        ASSERT_TRUE(eventually([&] { return full(first.win); })) << "no full screen: " << size_of(desk.xc, first.win);
        ASSERT_EQ(xtest::xdotool(desk.x.display(), std::string("key ") + key), 0);
        EXPECT_TRUE(eventually([&] { return maximised(first.win); })) << "back at " << size_of(desk.xc, first.win);
    }
    ASSERT_EQ(xtest::xdotool(desk.x.display(), "key F11"), 0);
    ASSERT_TRUE(eventually([&] { return full(first.win); }));
    ASSERT_NO_FATAL_FAILURE(first.quit(desk));
    const std::string kept = scratch.read("config/vesk/window.conf");
    EXPECT_NE(kept.find("maximised yes\n"), std::string::npos) << kept;
    EXPECT_NE(kept.find("full-screen yes"), std::string::npos) << kept;

    ProbeRun second;
    ASSERT_NO_FATAL_FAILURE(second.start(desk, dir));
    ASSERT_TRUE(eventually([&] { return full(second.win); })) << size_of(desk.xc, second.win);
    ASSERT_EQ(xtest::xdotool(desk.x.display(), "key F11"), 0);
    EXPECT_TRUE(eventually([&] { return maximised(second.win); })) << "back at " << size_of(desk.xc, second.win);
    ASSERT_NO_FATAL_FAILURE(second.quit(desk));
    EXPECT_NE(scratch.read("config/vesk/window.conf").find("full-screen no"), std::string::npos);
}

// Whole numbers only: at the same odd size the picture stays at 1, each
// old pixel one screen pixel, centred, with nothing blended.
TEST_F(WindowSize, WithWholeNumbersOnlyThePictureIsNeverSmoothed) {
    std::filesystem::create_directories(dir / "config/vesk");
    scratch.write("config/vesk/window.conf", "size 1001 657\nscaling whole\n");
    Desktop desk(1920, 1080, true);
    ASSERT_TRUE(desk.ready()) << "Openbox did not take the screen";
    ProbeRun run;
    ASSERT_NO_FATAL_FAILURE(run.start(desk, dir));
    ASSERT_NO_FATAL_FAILURE(run.type(desk, "g"));
    vk_test::PictureReading r;
    auto exact = [&] {
        int w = 0, h = 0;
        const std::vector<uint32_t> px = desk.xc.pixels(run.win, w, h);
        r = vk_test::read_picture(px, w, h, vk_test::not_black);
        for (const vk_test::Look* l : {&r.across, &r.down})
            for (const double size : l->sizes)
                if (size != 1) return false;
        return w == 1001 && h == 657 && r.at == viewer::Rect{180, 128, 640, 400} && r.across.sizes.size() == 640 &&
               r.down.sizes.size() == 400;
    };
    EXPECT_TRUE(eventually(exact)) << "the picture is " << r.at.w << "x" << r.at.h << " at " << r.at.x << "," << r.at.y
                                   << " with " << r.across.blended << " blended pixels across";
    ASSERT_NO_FATAL_FAILURE(run.quit(desk));
}

TEST_F(WindowSize, ARestartFindsTheSizePlaceAndMuteItLeft) {
    Desktop desk(1920, 1080, true);
    ASSERT_TRUE(desk.ready()) << "Openbox did not take the screen";
    ProbeRun first;
    ASSERT_NO_FATAL_FAILURE(first.start(desk, dir));
    desk.xc.resize(first.win, 1001, 657);
    ASSERT_TRUE(eventually([&] { return size_of(desk.xc, first.win) == "1001x657"; })) << size_of(desk.xc, first.win);
    const auto centred = desk.xc.position(first.win);
    desk.xc.move(first.win, 123, 77);
    std::pair<int, int> at;
    ASSERT_TRUE(eventually([&] { return (at = desk.xc.position(first.win)) != centred; })) << "it did not move";
    ASSERT_EQ(xtest::xdotool(desk.x.display(), "key F9"), 0);
    EXPECT_TRUE(eventually([&] { return desk.xc.title(first.win) == "viewer_probe - sound off (F9)"; }))
        << desk.xc.title(first.win);
    ASSERT_NO_FATAL_FAILURE(first.quit(desk));
    const std::string kept = scratch.read("config/vesk/window.conf");
    EXPECT_NE(kept.find("size 1001 657\n"), std::string::npos) << kept;
    EXPECT_NE(kept.find("mute yes"), std::string::npos) << kept;

    ProbeRun second;
    ASSERT_NO_FATAL_FAILURE(second.start(desk, dir));
    EXPECT_TRUE(eventually([&] {
        return size_of(desk.xc, second.win) == "1001x657" && desk.xc.position(second.win) == at;
    })) << size_of(desk.xc, second.win)
        << " at " << desk.xc.position(second.win).first << "," << desk.xc.position(second.win).second << ", left at "
        << at.first << "," << at.second;
    ASSERT_NO_FATAL_FAILURE(second.quit(desk));

    // A size and place left on a larger screen, no longer there, are not
    // used: the window opens at its first size, on this screen.
    scratch.write("config/vesk/window.conf", "size 3000 2000\nplace 4000 3000\n");
    ProbeRun third;
    ASSERT_NO_FATAL_FAILURE(third.start(desk, dir));
    const auto [x, y] = desk.xc.position(third.win);
    EXPECT_EQ(size_of(desk.xc, third.win), "1280x800");
    EXPECT_TRUE(x >= 0 && y >= 0 && x + 1280 <= 1920 && y + 800 <= 1080) << "at " << x << "," << y;
    ASSERT_NO_FATAL_FAILURE(third.quit(desk));
}

// A FIFO in the settings file's place held the window up until its
// program gave up: it is no settings file, and is left as it is.
TEST_F(WindowSize, AFifoForTheSettingsFileNeitherHoldsTheWindowUpNorIsReplaced) {
    Desktop desk(1920, 1080, true);
    ASSERT_TRUE(desk.ready()) << "Openbox did not take the screen";
    std::filesystem::create_directories(dir / "config/vesk");
    const std::filesystem::path conf = dir / "config/vesk/window.conf";
    ASSERT_EQ(mkfifo(conf.c_str(), 0600), 0);
    ProbeRun run;
    ASSERT_NO_FATAL_FAILURE(run.start(desk, dir));
    EXPECT_EQ(size_of(desk.xc, run.win), "1280x800") << "the first size, as without settings";
    ASSERT_NO_FATAL_FAILURE(run.quit(desk));
    EXPECT_TRUE(std::filesystem::is_fifo(conf));
}

// Windows of the suite left at the same place (two launchers, and a third)
// open a step right of and below each other, not one over the other.
TEST_F(WindowSize, ASecondWindowOpensBesideTheFirstAtItsPlace) {
    Desktop desk(1920, 1080, true);
    ASSERT_TRUE(desk.ready()) << "Openbox did not take the screen";
    std::filesystem::create_directories(dir / "config/vesk");
    scratch.write("config/vesk/window.conf", "size 960 600\nplace 100 80\n");
    ProbeRun runs[3];
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NO_FATAL_FAILURE(runs[i].start(desk, dir));
        const std::pair want{100 + 32 * i, 80 + 32 * i};
        EXPECT_TRUE(eventually([&] { return desk.xc.position(runs[i].win) == want; }))
            << "at " << desk.xc.position(runs[i].win).first << "," << desk.xc.position(runs[i].win).second;
    }
    for (int i = 2; i >= 0; --i) ASSERT_NO_FATAL_FAILURE(runs[i].quit(desk));
}

// --- the close held while edits are unsaved -------------------------------

constexpr const char* held_title = "* viewer_probe - unsaved edits: close again quits without saving";

class CloseHold : public ::testing::Test {
protected:
    // The window is held: its title says so, and the probe goes on.
    ::testing::AssertionResult held() {
        if (!eventually([&] { return desk.xc.title(run.win) == held_title; }))
            return ::testing::AssertionFailure() << "the title says \"" << desk.xc.title(run.win) << "\"";
        if (!run.program->running()) return ::testing::AssertionFailure() << "the probe ended";
        return ::testing::AssertionSuccess();
    }

    Desktop desk;
    vk_test::ScratchDir scratch;
    ProbeRun run;
};

TEST_F(CloseHold, TheCloseButtonIsHeldOnceWhileEditsAreUnsaved) {
    ASSERT_NO_FATAL_FAILURE(run.start(desk, scratch.path()));
    ASSERT_NO_FATAL_FAILURE(run.type(desk, "u"));
    desk.xc.close(run.win);
    EXPECT_TRUE(held());
    desk.xc.close(run.win);
    EXPECT_EQ(run.program->wait(), 0) << "a second close ends it";

    // Saved: nothing to hold.
    ASSERT_TRUE(eventually([&] { return !viewer_running_on(run.screen_path); }, 20000));
    ASSERT_NO_FATAL_FAILURE(run.start(desk, scratch.path()));
    ASSERT_NO_FATAL_FAILURE(run.type(desk, "u s"));
    desk.xc.close(run.win);
    EXPECT_EQ(run.program->wait(), 0);
}

TEST_F(CloseHold, SigtermAndALogoutAreCloseRequests) {
    // Without edits SIGTERM closes the window, and the program ends as a
    // closed window ends it, not killed.
    ASSERT_NO_FATAL_FAILURE(run.start(desk, scratch.path()));
    kill(run.program->pid(), SIGTERM);
    EXPECT_EQ(run.program->wait(), 0);
    ASSERT_TRUE(eventually([&] { return !viewer_running_on(run.screen_path); }, 20000));

    // A logout sends SIGTERM to every process at once: one request, held.
    ASSERT_NO_FATAL_FAILURE(run.start(desk, scratch.path()));
    ASSERT_NO_FATAL_FAILURE(run.type(desk, "u"));
    kill(run.program->pid(), SIGTERM);
    // Never 0 or below, which would be the whole test run's group.
    const pid_t window = run.screen->device().driver_pid;
    ASSERT_GT(window, 0) << "the screen names no window program";
    kill(window, SIGTERM);
    EXPECT_TRUE(held());
    // The program passes its SIGTERM on to the window too: neither ends it.
    EXPECT_FALSE(eventually([&] { return !run.program->running(); }, 1500)) << "a logout ended it";
    desk.xc.close(run.win);
    EXPECT_EQ(run.program->wait(), 0);
}

// --- a high-density Wayland desktop --------------------------------------

// Weston at a desktop scale of 2, its output a window on the private X
// server, whose image is the compositor's own pixels. (Weston's headless
// backend offers no seat, no keyboard or pointer, and SDL 2.26's Wayland
// driver ends on a null pointer at start where there is none.)
TEST(HighDensity, AtADesktopScaleOfTwoThePictureIsAsSharpAsAtOne) {
    xtest::Xvfb x(2560, 1600);
    vk_test::ScratchDir scratch;
    const std::filesystem::path runtime = scratch.path() / "runtime";
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    xtest::Process weston({"/usr/bin/weston", "--backend=x11-backend.so", "--use-pixman", "--width=1280",
                           "--height=800", "--scale=2", "--socket=vk-test", "--no-config"},
                          {"DISPLAY=" + x.display(), "XDG_RUNTIME_DIR=" + runtime.string()});
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(runtime / "vk-test"); }, 10000))
        << "Weston did not start: " << weston.error_text(100);
    // 960x600 in the desktop's units: 1920x1200 of the screen's pixels, three a dot.
    std::filesystem::create_directories(scratch.path() / "config/vesk");
    scratch.write("config/vesk/window.conf", "size 960 600\n");
    xtest::Process program({probe},
                           {"DISPLAY=", "WAYLAND_DISPLAY=vk-test", "XDG_RUNTIME_DIR=" + runtime.string(),
                            "XDG_CONFIG_HOME=" + (scratch.path() / "config").string(), "VK_PROBE_CHECKER=1"},
                           scratch.path().string());
    ASSERT_TRUE(program.line().starts_with("screen ")) << program.error_text();

    xtest::XClient xc(x.display());
    vk_test::PictureReading r;
    auto sharp = [&] {
        int w = 0, h = 0;
        const std::vector<uint32_t> px = xc.pixels(xc.root(), w, h);
        r = vk_test::read_picture(px, w, h, vk_test::checkerboard);
        for (const vk_test::Look* l : {&r.across, &r.down})
            for (const double size : l->sizes)
                if (size != 3) return false;
        return r.at.w == 1920 && r.at.h == 1200 && r.across.blended == 0 && r.down.blended == 0;
    };
    EXPECT_TRUE(eventually(sharp, 10000))
        << "the picture is " << r.at.w << "x" << r.at.h << " with " << r.across.blended << " and " << r.down.blended
        << " blended pixels across and down: " << vk_test::sizes_fault(r.across, screen_width, "columns") << " "
        << vk_test::sizes_fault(r.down, screen_height, "rows");
    kill(program.pid(), SIGTERM);  // the window's close, as a logout
    EXPECT_EQ(program.wait(), 0);
}

}  // namespace
}  // namespace vk::window_test
