// The programs' words in a real window's title, on a desktop with a window
// manager: a program that cannot start says why on its screen, a save and
// a failed one are told, an editor marks its unsaved edits and holds its
// quit key once.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/harness/harness.h"
#include "real_window.h"
#include "tests/support/utf8.h"

namespace vk::window_test {
namespace {

namespace fs = std::filesystem;

// A program of the suite on a desktop of 1920x1080 with Openbox (the picture
// at twice its size, for frame_difference), in a folder
// of its own; its notices outlast a slow check.
class ProgramWindow : public ::testing::Test {
protected:
    ProgramWindow() : desk(1920, 1080, true) {}

    void start(const std::string& program) {
        ASSERT_TRUE(desk.ready()) << "no window manager";
        run = std::make_unique<xtest::Process>(
            std::vector<std::string>{std::string(VK_BIN_DIR "/") + program},
            std::vector<std::string>{"DISPLAY=" + desk.x.display(), "XDG_CONFIG_HOME=" + (dir() / "config").string(),
                                     "VK_NOTICE_MS=600000"},
            dir().string());
    }
    // Waits for the window to be titled `title`, and gives it the keyboard.
    ::testing::AssertionResult titled(const std::string& title) {
        if (!eventually([&] { return (win = desk.xc.find_window(title)) != 0; }, window_open_ms))
            return ::testing::AssertionFailure() << "no window titled \"" << title << "\""
                                                 << (run->running() ? "" : "; it ended: " + run->error_text(100));
        if (!eventually([&] { return desk.xc.focus(win); })) return ::testing::AssertionFailure() << "no focus";
        return ::testing::AssertionSuccess();
    }
    // The title, once it has become `title`.
    ::testing::AssertionResult becomes(const std::string& title) {
        if (eventually([&] { return desk.xc.title(win) == title; }, 20000)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the title says \"" << desk.xc.title(win) << "\"";
    }
    int key(const std::string& name) { return xtest::xdotool(desk.x.display(), "key " + name); }
    // The screen the program's window shows: the window program it started
    // is given the screen's file.
    std::unique_ptr<ScreenFile> its_screen() {
        for (const auto& p : fs::directory_iterator("/proc")) {
            const std::string stat = vk_test::read_file(p.path() / "stat");
            const std::size_t close = stat.rfind(')');
            if (close == std::string::npos || std::stoi(stat.substr(close + 4)) != run->pid()) continue;
            std::string cmd = vk_test::read_file(p.path() / "cmdline");
            if (cmd.find("vkview") == std::string::npos) continue;
            return std::make_unique<ScreenFile>(ScreenFile::attach(cmd.substr(cmd.find('\0') + 1).c_str()));
        }
        return nullptr;
    }
    const fs::path& dir() const { return scratch.path(); }

    Desktop desk;
    vk_test::ScratchDir scratch;
    std::unique_ptr<xtest::Process> run;
    unsigned long win = 0;
};

// Started alone in an empty folder, the game and the item editor open
// their window and say there why they cannot start.
TEST_F(ProgramWindow, WithoutItsFileAProgramOpensItsWindowSaysWhyAndEndsOnAKeyOrTheCloseButton) {
    struct Case {
        const char* program;
        const char* file;
        bool by_key;  // else the close button
    } cases[] = {{"vesk", "veskchip.c16", true}, {"vesk", "veskchip.c16", false}, {"itemtab", "al_item1.dat", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.program) + (c.by_key ? ", a key" : ", the close button"));
        const std::string title = std::string(c.program) + " - cannot read " + c.file + ": No such file or directory";
        ASSERT_NO_FATAL_FAILURE(start(c.program));
        ASSERT_TRUE(titled(title));
        const std::unique_ptr<ScreenFile> screen = its_screen();
        ASSERT_TRUE(screen) << "no window program of its own";
        const Device& d = screen->device();
        EXPECT_EQ(text_row_utf8(d, 3), "  " + std::string(c.file) + utf8(u8" がありません。"));
        EXPECT_TRUE(eventually([&] {
            return frame_difference(desk.xc, win, d, true).empty() || frame_difference(desk.xc, win, d, false).empty();
        })) << "the window does not show it: "
            << frame_difference(desk.xc, win, d);
        EXPECT_TRUE(run->running()) << "it waits";
        if (c.by_key) ASSERT_EQ(key("x"), 0);
        else desk.xc.close(win);
        EXPECT_EQ(run->wait(), 1) << "the old status";
        ASSERT_TRUE(eventually([&] { return !desk.xc.find_window(title); }, 20000)) << "the window stays";
    }
}

TEST_F(ProgramWindow, AnEditorMarksItsEditsHoldsItsQuitKeyAndTellsItsSaves) {
    for (const char* f : {"veskchip.dat", "paleet.dat"}) fs::copy_file(fs::path(VK_DATA_DIR) / f, dir() / f);
    ASSERT_NO_FATAL_FAILURE(start("vk_chp"));
    ASSERT_TRUE(titled("vk_chp"));
    ASSERT_EQ(key("space"), 0);
    EXPECT_TRUE(becomes("* vk_chp"));
    ASSERT_EQ(key("a"), 0);
    EXPECT_TRUE(becomes("* vk_chp - unsaved edits: key a again quits without saving"));
    EXPECT_TRUE(run->running());
    ASSERT_EQ(key("s"), 0);
    EXPECT_TRUE(becomes("vk_chp - saved veskchip.dat"));
    ASSERT_EQ(key("a"), 0);
    EXPECT_EQ(run->wait(), 0) << "saved: the quit key ends it at once";
}

TEST_F(ProgramWindow, AFailedSaveSaysWhyInTheTitle) {
    fs::create_directory(dir() / "veskchip.dat");  // no bank to load, nor to save over
    fs::copy_file(fs::path(VK_DATA_DIR) / "paleet.dat", dir() / "paleet.dat");
    ASSERT_NO_FATAL_FAILURE(start("vk_chp"));
    ASSERT_TRUE(titled("vk_chp"));
    ASSERT_EQ(key("space s"), 0);
    EXPECT_TRUE(becomes("* vk_chp - veskchip.dat not saved: veskchip.dat is a folder, not a file"));
    ASSERT_EQ(key("a a"), 0);
    EXPECT_EQ(run->wait(), 0);
}

}  // namespace
}  // namespace vk::window_test
