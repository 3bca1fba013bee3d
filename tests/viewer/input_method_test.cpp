// Japanese typed through a real input method into the item editor's name
// prompt in the real window: IBus with Anthy, and Fcitx 5 with Mozc, each
// on a private desktop of its own (an X server, a D-Bus session, the input
// method's daemon, a fresh home). The word is seen composed at the cursor,
// converted, committed and saved as its Shift-JIS bytes.
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/harness/harness.h"
#include "tests/support/files.h"
#include "tests/support/utf8.h"
#include "tests/viewer/composed_cell.h"
#include "tests/viewer/real_window.h"

namespace vk {
namespace {

namespace fs = std::filesystem;
using vk_test::eventually;
using window_test::frame_difference;

// Mozc will not run as root: where the tests run as root (as CI does), the
// desktop and the program run as nobody.
constexpr const char* nobody = "65534";

// `argv` as the desktop's user, in a process group of its own, so that
// what a daemon starts ends with it.
std::vector<std::string> as_user(const std::vector<std::string>& argv) {
    std::vector<std::string> run = {"/usr/bin/setsid"};
    if (geteuid() == 0)
        run.insert(run.end(), {"/usr/bin/setpriv", std::string("--reuid=") + nobody, std::string("--regid=") + nobody,
                               "--clear-groups"});
    run.insert(run.end(), argv.begin(), argv.end());
    return run;
}

// Whether the desktop's user may reach `path` (enter each folder on the
// way, read it, run it if it is a program): where the tests run as root it
// is nobody, who may not enter a folder that only its owner may.
bool user_may_reach(const std::string& path) {
    if (geteuid() != 0) return true;
    const uid_t id = static_cast<uid_t>(std::stoi(nobody));
    const pid_t child = fork();
    if (child == 0) {  // only calls safe after a fork in a process with threads
        const bool ok =
            setgroups(0, nullptr) == 0 && setgid(id) == 0 && setuid(id) == 0 && access(path.c_str(), R_OK) == 0;
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// What is missing of `files`, "" when all are there.
std::string missing(const std::vector<std::string>& files) {
    std::string m;
    for (const std::string& f : files)
        if (!fs::exists(f)) m += (m.empty() ? "" : ", ") + f;
    return m;
}

// A daemon of the desktop; it and all it started end with the object.
class Daemon {
public:
    Daemon(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& dir)
        : p_(as_user(argv), env, dir) {}
    ~Daemon() {
        kill(-p_.pid(), SIGTERM);
        p_.wait(5000);
        kill(-p_.pid(), SIGKILL);
    }
    Daemon(const Daemon&) = delete;
    Daemon& operator=(const Daemon&) = delete;
    xtest::Process& process() { return p_; }

private:
    xtest::Process p_;
};

class InputMethod : public ::testing::Test {
public:
    InputMethod()
        : home(scratch.path() / "home"), run(scratch.path() / "run"), data(scratch.path() / "data"),
          bin(scratch.path() / "bin") {
        for (const fs::path& p : {home / ".config", run, data, bin}) fs::create_directories(p);
        fs::permissions(run, fs::perms::owner_all);
        for (const auto& f : fs::directory_iterator(VK_DATA_DIR "/rpg"))
            fs::copy_file(f.path(), data / f.path().filename());
        // The programs go with the desktop's user, who may not reach the
        // build (a checkout in a folder only its owner may enter).
        for (const char* name : {"itemtab", "vkview"}) fs::copy_file(fs::path(VK_BIN_DIR) / name, bin / name);
        if (geteuid() == 0)
            for (const auto& f : fs::recursive_directory_iterator(scratch.path()))
                chown(f.path().c_str(), std::stoi(nobody), std::stoi(nobody));
        if (geteuid() == 0) chown(scratch.path().c_str(), std::stoi(nobody), std::stoi(nobody));
        env = {"DISPLAY=" + desk.x.display(), "HOME=" + home.string(), "XDG_CONFIG_HOME=" + (home / ".config").string(),
               "XDG_CACHE_HOME=" + (home / ".cache").string(), "XDG_DATA_HOME=" + (home / ".local/share").string(),
               "XDG_RUNTIME_DIR=" + run.string(),
               // Anthy is a Python program started as python3 from PATH: the system's.
               "PATH=/usr/bin:/bin", "LANG=C.UTF-8", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=x11"};
    }

    // A session bus of the desktop's own.
    void start_bus() {
        ASSERT_TRUE(user_may_reach((bin / "itemtab").string()))
            << "the desktop's user (nobody) cannot reach the test's folder " << scratch.path()
            << ": let others enter the folders above it, or set TMPDIR to one they may enter";
        ASSERT_TRUE(desk.ready()) << "Openbox did not take the screen";
        bus = std::make_unique<Daemon>(
            std::vector<std::string>{"/usr/bin/dbus-daemon", "--session", "--nofork", "--nopidfile",
                                     "--address=unix:path=" + (run / "bus").string(), "--print-address=1"},
            env, scratch.path().string());
        const std::string address = bus->process().line(10000);
        ASSERT_TRUE(address.starts_with("unix:")) << "dbus-daemon said \"" << address << "\"";
        env.push_back("DBUS_SESSION_BUS_ADDRESS=" + address);
    }

    // A command of the desktop's user: the first line it printed.
    std::string command(const std::vector<std::string>& argv) {
        xtest::Process p(as_user(argv), env, scratch.path().string());
        std::string said = p.line(10000);
        p.wait(10000);
        return said;
    }

    // itemtab in the window, its screen attached, at its key loop.
    void open_itemtab(const std::vector<std::string>& im_env) {
        std::vector<std::string> e = env;
        e.insert(e.end(), im_env.begin(), im_env.end());
        program = std::make_unique<xtest::Process>(as_user({(bin / "itemtab").string()}), e, data.string());
        ASSERT_TRUE(eventually([&] { return (win = desk.xc.find_window("itemtab")) != 0; }, 10000))
            << "no itemtab window: " << program->error_text(100);
        std::string path;
        ASSERT_TRUE(eventually([&] {
            for (const auto& f : fs::directory_iterator(run))
                if (fs::exists(f.path() / "screen")) path = (f.path() / "screen").string();
            return !path.empty();
        }));
        screen = std::make_unique<ScreenFile>(ScreenFile::attach(path));
        ASSERT_TRUE(eventually([&] { return desk.xc.focus(win); })) << "the window never took the keyboard";
        ASSERT_TRUE(eventually([&] { return program_waits(d()); }, 10000)) << "itemtab never waited for a key";
    }

    Device& d() { return screen->device(); }
    void key(const std::string& keys) { ASSERT_EQ(xtest::xdotool(desk.x.display(), "key --delay 60 " + keys), 0); }

    // Where the window does not show `code` composed at cell (col, row).
    std::string unlike_composed(int col, int row, uint16_t code, bool marked) {
        int w = 0, h = 0;
        const std::vector<uint32_t> px = desk.xc.pixels(win, w, h);
        const int scale = w / screen_width;
        if (scale < 1 || w != scale * screen_width || h != scale * screen_height)
            return "the window is " + std::to_string(w) + "x" + std::to_string(h);
        auto dot = [&](int x, int y) {
            return px[static_cast<std::size_t>((y * scale + scale / 2) * w + x * scale + scale / 2)];
        };
        return vk_test::unlike_composed(d(), dot, col, row, code, marked);
    }
    // Whether the window shows the screen as the program left it (in either
    // phase of the cursor's blink).
    bool shows_the_screen() {
        return frame_difference(desk.xc, win, d(), true).empty() || frame_difference(desk.xc, win, d(), false).empty();
    }

    // The input method's engine comes up with its first keys, slowly on a
    // busy machine, and SDL hands on a key it does not answer within its
    // wait: a key at a time until one is composed, any handed on taken back.
    void wait_for_the_engine() {
        const std::string line = text_row_utf8(d(), 2);  // as the prompt left it
        bool composed = false;
        for (int tries = 0; tries < 10 && !composed; ++tries) {
            ASSERT_NO_FATAL_FAILURE(key("a"));
            eventually([&] {
                composed = unlike_composed(d().cursor_col, d().cursor_row, 0x82A0, false).empty();  // あ
                return composed || text_row_utf8(d(), 2) != line;
            });
            ASSERT_NO_FATAL_FAILURE(key("Escape"));
            ASSERT_TRUE(eventually([&] { return shows_the_screen(); })) << "cancelled, the composition stays";
            while (text_row_utf8(d(), 2) != line) {
                ASSERT_NO_FATAL_FAILURE(key("BackSpace"));
                const std::string was = text_row_utf8(d(), 2);
                ASSERT_TRUE(eventually([&] { return text_row_utf8(d(), 2) != was; })) << "a key handed on stays";
            }
        }
        ASSERT_TRUE(composed) << "the input method never composed a key";
    }

    // The name of item 0, typed at its prompt at cell (9, 2): a long word
    // begun and cancelled, then にほん converted to 日本 (with `listed` between:
    // what the input method does with its candidate list), committed, the
    // line ended and both item files saved.
    void type_the_name(const std::string& turn_on, const std::function<void()>& listed = {}) {
        ASSERT_NO_FATAL_FAILURE(key("space"));
        ASSERT_TRUE(eventually([&] { return input_method_is_on(d()) && program_waits(d()); }))
            << "the window did not turn its input method on at the prompt";
        ASSERT_EQ(d().cursor_col, 9);
        ASSERT_EQ(d().cursor_row, 2);
        if (!turn_on.empty()) {
            ASSERT_NO_FATAL_FAILURE(key(turn_on));
        }
        ASSERT_NO_FATAL_FAILURE(wait_for_the_engine());

        // Eleven kana, 33 bytes: SDL cuts a composition at 32 unless asked for its long form.
        ASSERT_NO_FATAL_FAILURE(key("a i u e o k a k i k u k e k o s a"));
        EXPECT_TRUE(eventually([&] {
            return unlike_composed(9, 2, 0x82A0, false).empty() && unlike_composed(29, 2, 0x82B3, false).empty();
        })) << "あ...さ is not composed whole: "
            << unlike_composed(9, 2, 0x82A0, false) << unlike_composed(29, 2, 0x82B3, false);
        ASSERT_NO_FATAL_FAILURE(key("Escape"));
        EXPECT_TRUE(eventually([&] { return shows_the_screen(); }))
            << "cancelled, the composition stays: " << frame_difference(desk.xc, win, d());

        ASSERT_NO_FATAL_FAILURE(key("n i h o n"));
        EXPECT_TRUE(eventually([&] {
            return unlike_composed(9, 2, 0x82C9, false).empty() && unlike_composed(11, 2, 0x82D9, false).empty();
        })) << "にほ is not composed at the cursor: "
            << unlike_composed(9, 2, 0x82C9, false) << unlike_composed(11, 2, 0x82D9, false);
        EXPECT_EQ(text_row_utf8(d(), 2).substr(0, 8), "  [  0] ") << "the program was given the composition";
        ASSERT_NO_FATAL_FAILURE(key("space"));
        EXPECT_TRUE(eventually([&] {
            return unlike_composed(9, 2, 0x93FA, true).empty() && unlike_composed(11, 2, 0x967B, true).empty();
        })) << "日本 is not shown converted: "
            << unlike_composed(9, 2, 0x93FA, true) << unlike_composed(11, 2, 0x967B, true);
        if (listed) {
            ASSERT_NO_FATAL_FAILURE(listed());
        }

        ASSERT_NO_FATAL_FAILURE(key("Return"));
        EXPECT_TRUE(eventually([&] {
            return text_row_utf8(d(), 2).starts_with(utf8(u8"  [  0] 日本")) && shows_the_screen();
        })) << "committed: \""
            << text_row_utf8(d(), 2) << "\", " << frame_difference(desk.xc, win, d());
        ASSERT_NO_FATAL_FAILURE(key("Return"));
        ASSERT_TRUE(eventually([&] { return !reads_line(d()) && program_waits(d()); })) << "the line did not end";
        ASSERT_NO_FATAL_FAILURE(key("s"));
        EXPECT_TRUE(eventually([&] {
            return vk_test::read_file(data / "al_item1.dat").starts_with("\x93\xFA\x96\x7B ");
        })) << "saved: "
            << vk_test::read_file(data / "al_item1.dat").substr(0, 20);
    }

    // IBus with Anthy on the desktop's bus; in hiragana from the first key
    // with `hiragana`, else in its first mode, Latin letters.
    void start_ibus(bool hiragana) {
        if (const std::string m = missing({"/usr/bin/ibus-daemon", "/usr/libexec/ibus-engine-anthy",
                                           "/usr/bin/dbus-daemon", "/usr/bin/gsettings"});
            !m.empty())
            GTEST_SKIP() << "IBus with Anthy cannot be tried: missing " << m << " (Debian packages ibus, ibus-anthy)";
        ASSERT_NO_FATAL_FAILURE(start_bus());
        // Anthy starts in Latin letters unless its setting says hiragana.
        const std::string mode = hiragana ? "0" : "3";
        command({"/usr/bin/gsettings", "set", "org.freedesktop.ibus.engine.anthy.common", "input-mode", mode});
        ASSERT_EQ(command({"/usr/bin/gsettings", "get", "org.freedesktop.ibus.engine.anthy.common", "input-mode"}),
                  mode);
        // Its address goes to a file in the home, where SDL and the ibus command
        // find it (SDL takes IBUS_ADDRESS for the name of that file).
        im = std::make_unique<Daemon>(
            std::vector<std::string>{"/usr/bin/ibus-daemon", "--panel=disable", "--emoji-extension=disable"}, env,
            scratch.path().string());
        // The daemon first: a window opened before it has no input context.
        ASSERT_TRUE(eventually(
            [&] {
                command({"/usr/bin/ibus", "engine", "anthy"});
                return command({"/usr/bin/ibus", "engine"}) == "anthy";
            },
            20000))
            << "ibus-daemon did not take the Anthy engine";
    }

    // Ends the editor with its key a, which the input method, still on, must
    // not take; twice with `unsaved` edits, which hold the first.
    void quit(bool unsaved = false) {
        ASSERT_NO_FATAL_FAILURE(key(unsaved ? "a a" : "a"));
        EXPECT_EQ(program->wait(10000), 0) << "a at the key loop did not end itemtab";
    }

    vk_test::ScratchDir scratch;
    const fs::path home, run, data, bin;
    window_test::Desktop desk{1920, 1080, true};  // Openbox, which makes full screen
    std::vector<std::string> env;
    std::unique_ptr<Daemon> bus, im;
    std::unique_ptr<xtest::Process> program;
    std::unique_ptr<ScreenFile> screen;
    unsigned long win = 0;
};

TEST_F(InputMethod, IBusWithAnthyComposesAtTheCursorAndCommitsTheWord) {
    ASSERT_NO_FATAL_FAILURE(start_ibus(true));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(open_itemtab({"SDL_IM_MODULE=ibus", "XMODIFIERS=@im=ibus"}));
    ASSERT_NO_FATAL_FAILURE(type_the_name(""));
    quit();
}

// Anthy converts かんじをかく in two parts, 感じを|確, the first the one being
// converted: only it is drawn reversed, the second underlined as typed.
// Right moves the mark to the second part. Anthy starts in Latin letters
// here, and its switch key, Ctrl+J, turns hiragana on.
TEST_F(InputMethod, IBusWithAnthyMarksOnlyThePartBeingConverted) {
    ASSERT_NO_FATAL_FAILURE(start_ibus(false));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(open_itemtab({"SDL_IM_MODULE=ibus", "XMODIFIERS=@im=ibus"}));
    ASSERT_NO_FATAL_FAILURE(key("space"));
    ASSERT_TRUE(eventually([&] { return input_method_is_on(d()) && program_waits(d()); }));
    ASSERT_NO_FATAL_FAILURE(key("ctrl+j"));
    ASSERT_NO_FATAL_FAILURE(wait_for_the_engine());
    ASSERT_NO_FATAL_FAILURE(key("k a n j i w o k a k u space"));
    struct Part {
        int col;
        uint16_t code;
        bool marked;
    };
    auto shows = [&](const std::vector<Part>& parts) {
        std::string fault;
        for (const Part& p : parts) fault += unlike_composed(p.col, 2, p.code, p.marked);
        return fault;
    };
    const std::vector<Part> first = {{9, 0x8AB4, true}, {11, 0x82B6, true}, {13, 0x82F0, true}, {15, 0x8A6D, false}};
    EXPECT_TRUE(eventually([&] { return shows(first).empty(); }))
        << "感じを|確, the first part marked: " << shows(first);
    ASSERT_NO_FATAL_FAILURE(key("Right"));
    const std::vector<Part> second = {{9, 0x8AB4, false}, {11, 0x82B6, false}, {13, 0x82F0, false}, {15, 0x8A6D, true}};
    EXPECT_TRUE(eventually([&] { return shows(second).empty(); }))
        << "感じを|確, the second part marked: " << shows(second);
    ASSERT_NO_FATAL_FAILURE(key("Return"));
    EXPECT_TRUE(eventually([&] {
        return text_row_utf8(d(), 2).starts_with(utf8(u8"  [  0] 感じを確")) && shows_the_screen();
    })) << "committed: \""
        << text_row_utf8(d(), 2) << "\", " << frame_difference(desk.xc, win, d());
    ASSERT_NO_FATAL_FAILURE(key("Return"));
    ASSERT_TRUE(eventually([&] { return !reads_line(d()) && program_waits(d()); })) << "the line did not end";
    quit(true);  // the name is not saved
}

TEST_F(InputMethod, Fcitx5WithMozcComposesAtTheCursorAndListsCandidatesBelowIt) {
    if (const std::string m = missing({"/usr/bin/fcitx5", "/usr/bin/fcitx5-remote", "/usr/share/fcitx5/addon/mozc.conf",
                                       "/usr/lib/mozc/mozc_server", "/usr/bin/dbus-daemon"});
        !m.empty())
        GTEST_SKIP() << "Fcitx 5 with Mozc cannot be tried: missing " << m << " (Debian packages fcitx5, fcitx5-mozc)";
    ASSERT_NO_FATAL_FAILURE(start_bus());
    // The usual set-up: the keyboard's own letters, and Mozc a toggle away (Ctrl+Space).
    fs::create_directories(home / ".config/fcitx5");
    vk_test::write_file(home / ".config/fcitx5/profile",
                        "[Groups/0]\nName=Default\nDefault Layout=us\nDefaultIM=mozc\n\n"
                        "[Groups/0/Items/0]\nName=keyboard-us\nLayout=\n\n"
                        "[Groups/0/Items/1]\nName=mozc\nLayout=\n\n"
                        "[GroupOrder]\n0=Default\n");
    if (geteuid() == 0)
        for (const fs::path& p : {home / ".config/fcitx5", home / ".config/fcitx5/profile"})
            chown(p.c_str(), std::stoi(nobody), std::stoi(nobody));
    const fs::path log = scratch.path() / "fcitx5.log";
    // Only what SDL speaks with: the D-Bus front end, not the XIM one or the
    // one that stands in for IBus.
    im = std::make_unique<Daemon>(
        std::vector<std::string>{"/bin/sh", "-c",
                                 "exec /usr/bin/fcitx5 --disable=" +
                                     std::string("wayland,waylandim,xim,ibusfrontend,fcitx4frontend,kimpanel,"
                                                 "notificationitem,notifications,clipboard,spell,emoji,"
                                                 "quickphrase,unicode") +
                                     " >" + log.string() + " 2>&1"},
        env, scratch.path().string());
    ASSERT_TRUE(
        eventually([&] { return vk_test::read_file(log).find("Loaded addon mozc") != std::string::npos; }, 30000))
        << "fcitx5 did not load Mozc: " << vk_test::read_file(log);
    ASSERT_NO_FATAL_FAILURE(open_itemtab({"SDL_IM_MODULE=fcitx", "XMODIFIERS=@im=fcitx"}));
    unsigned long list = 0;
    auto list_at = [&](std::pair<int, int> want) {
        return eventually([&] {
            return (list = desk.xc.find_window("Fcitx5 Input Window")) && desk.xc.viewable(list) &&
                   desk.xc.position(list) == want;
        });
    };
    ASSERT_NO_FATAL_FAILURE(type_the_name("ctrl+space", [&] {
        // The candidate list opens just below the cursor's cell, (9, 2):
        // with the picture at twice its size, 128 and 64 pixels into the window.
        const auto [wx, wy] = desk.xc.position(win);
        ASSERT_NO_FATAL_FAILURE(key("space"));
        EXPECT_TRUE(list_at({wx + 128, wy + 64}))
            << "the list is at " << desk.xc.position(list).first << "," << desk.xc.position(list).second
            << ", the window at " << wx << "," << wy;
        ASSERT_NO_FATAL_FAILURE(key("Up"));  // the second candidate was chosen: back to the first
    }));
    // At full screen on 1920x1080 (the picture at 2.7 times between bars
    // 96 pixels wide) the list goes below the cursor still. The cursor key 2,
    // typed at the key loop with Mozc on, moves to the next item, whose
    // name's cell (9, 4) then lies at 268 and 172.
    ASSERT_NO_FATAL_FAILURE(key("F11"));
    ASSERT_TRUE(eventually([&] { return desk.xc.position(win) == std::pair{0, 0}; })) << "no full screen";
    ASSERT_NO_FATAL_FAILURE(key("2 space"));
    ASSERT_TRUE(eventually([&] { return input_method_is_on(d()) && program_waits(d()) && d().cursor_row == 4; }))
        << "no prompt on the next item's row";
    ASSERT_NO_FATAL_FAILURE(key("n i h o n space space"));
    EXPECT_TRUE(list_at({268, 172})) << "at full screen the list is at " << desk.xc.position(list).first << ","
                                     << desk.xc.position(list).second;
    ASSERT_NO_FATAL_FAILURE(key("Return Return"));
    quit(true);
}

}  // namespace
}  // namespace vk
