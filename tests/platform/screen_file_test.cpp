// The screen file: a damaged one is refused when attached, and the next
// screen made removes those that killed creators left.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>

#include "platform/device.h"
#include "tests/support/files.h"

namespace fs = std::filesystem;

namespace {

pid_t gone_pid() {
    const pid_t pid = fork();
    if (pid == 0) _exit(0);
    waitpid(pid, nullptr, 0);
    return pid;
}

// A scratch folder as the runtime folder the screens are made in.
class ScreenFiles : public ::testing::Test {
protected:
    void SetUp() override { setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1); }
    vk_test::ScratchDir dir;
};

TEST_F(ScreenFiles, ADamagedScreenIsRefusedWhenAttached) {
    struct Case {
        const char* why;
        std::function<void(vk::Device&)> damage;
    } cases[] = {
        {"it counts more programs than it holds", [](vk::Device& d) { d.program_depth = 9; }},
        {"its text position is off the screen", [](vk::Device& d) { d.cursor_col = 81; }},
        {"its text position is off the screen", [](vk::Device& d) { d.shown_row = 0; }},
        {"a page number is out of range", [](vk::Device& d) { d.visual_page = 2; }},
        {"a text cell is of no kind", [](vk::Device& d) { d.cell[4][4] = static_cast<vk::Cell>(3); }},
        {"a two-byte character lacks its second half", [](vk::Device& d) { d.cell[2][79] = vk::Cell::lead; }},
        {"a two-byte character lacks its first half", [](vk::Device& d) { d.cell[2][0] = vk::Cell::trail; }},
        {"a pixel's colour is out of range", [](vk::Device& d) { d.page[1][399][639] = 16; }},
        {"a colour's intensity is out of range", [](vk::Device& d) { d.palette[15][2] = 16; }},
        {"its key queue holds more than it can", [](vk::Device& d) { d.key_tail = d.key_head + vk::key_capacity + 1; }},
        {"it has no driver a program can use", [](vk::Device& d) { d.driver = static_cast<vk::Driver>(7); }},
        {"its window or driver is gone", [](vk::Device& d) { d.driver_pid = gone_pid(); }},
        {"the program that made it is gone", [](vk::Device& d) { d.creator_pid = gone_pid(); }},
    };
    for (const Case& c : cases) {
        vk::ScreenFile made = vk::ScreenFile::create(vk::Driver::harness, true);
        vk::set_driver_pid(made.device(), getpid());
        EXPECT_NO_THROW(vk::ScreenFile::attach(made.path())) << "undamaged";
        c.damage(made.device());
        try {
            vk::ScreenFile::attach(made.path());
            ADD_FAILURE() << "attached: " << c.why;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "the screen " + made.path() + " cannot be used: " + c.why);
        }
    }
}

// Only the header of a screen, the rest zero: no driver will ever type a
// key, so a program attached to it used to wait for ever.
TEST_F(ScreenFiles, AProgramOnAHeaderOnlyScreenEndsWithTheReason) {
    std::string bytes(sizeof(vk::Device), '\0');
    const uint32_t head[3] = {vk::device_magic, vk::device_version, sizeof(vk::Device)};
    std::memcpy(bytes.data(), head, sizeof head);
    dir.write("screen", bytes);
    const std::string cmd = "VK_SCREEN=" + (dir.path() / "screen").string() +
                            " timeout 20 " VK_BIN_DIR "/platform_probe < /dev/null 2> " + (dir.path() / "err").string();
    const int rc = std::system(cmd.c_str());
    EXPECT_EQ(WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, 1);
    EXPECT_NE(
        dir.read("err").find("platform_probe: the screen " + (dir.path() / "screen").string() + " cannot be used: "),
        std::string::npos)
        << dir.read("err");
}

TEST_F(ScreenFiles, TheNextScreenMadeRemovesThoseOfKilledCreators) {
    {
        vk::ScreenFile model = vk::ScreenFile::create(vk::Driver::harness, true);
        vk::Device& d = model.device();
        const auto leave = [&](const char* folder, pid_t creator) {
            fs::create_directory(dir.path() / folder);
            d.creator_pid = creator;
            fs::copy_file(model.path(), dir.path() / folder / "screen");
        };
        leave("vk-stale1", gone_pid());
        leave("vk-alive1", getpid());
        leave("vk-maker1", 0);  // one still being made
    }
    fs::create_directory(dir.path() / "vk-other1");
    dir.write("vk-other1/notes", "not a screen");

    vk::ScreenFile next = vk::ScreenFile::create(vk::Driver::harness, true);
    EXPECT_FALSE(fs::exists(dir.path() / "vk-stale1"));
    for (const char* kept : {"vk-alive1/screen", "vk-maker1/screen", "vk-other1/notes"})
        EXPECT_TRUE(fs::exists(dir.path() / kept)) << kept;
}

}  // namespace
