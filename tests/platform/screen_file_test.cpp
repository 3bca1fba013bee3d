// The screen file: a damaged one is refused when attached, and the next
// screen made removes those that killed creators left.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>

#include "platform/device.h"
#include "platform/harness/harness.h"
#include "tests/support/files.h"
#include "tests/support/wait.h"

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

// A lock word naming a process that is gone (killed while it held the
// lock), no process at all, or a running stranger to the screen used to
// block the attaching program for ever. It is taken over (a stranger after
// two seconds), and the program runs; a lock that one of the screen's own
// running processes keeps is refused with the reason.
TEST_F(ScreenFiles, AStaleOrStrangeLockIsTakenOverAndOneTheScreensOwnProcessKeepsIsRefused) {
    const pid_t keeper = fork();
    ASSERT_GE(keeper, 0);
    if (keeper == 0) {
        pause();
        _exit(0);
    }
    const uint32_t gone = static_cast<uint32_t>(gone_pid());
    struct Case {
        const char* what;
        uint32_t word;
        bool keeper_on_screen;  // the keeper is a program on the screen
        int status;             // the probe's: 3 when it ran to its "quit"
    } cases[] = {
        {"a holder that is gone", gone, false, 3},
        {"a holder that is gone, with waiters", gone | 0x80000000u, false, 3},
        {"waiters and no holder", 0x80000000u, false, 3},
        {"no such process", 0x7FFFFFFFu, false, 3},
        {"a running process not on the screen (init)", 1, false, 3},
        {"a running process not on the screen, with waiters", static_cast<uint32_t>(keeper) | 0x80000000u, false, 3},
        {"a program on the screen that keeps it", static_cast<uint32_t>(keeper), true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vk::ScreenFile made = vk::ScreenFile::create(vk::Driver::harness, true);
        vk::Device& d = made.device();
        vk::set_driver_pid(d, getpid());
        if (c.keeper_on_screen) {
            d.program_pids[0] = keeper;
            d.program_depth = 1;
        }
        const std::vector<vk::Key> keys = vk::parse_keys("quit{Enter}");
        ASSERT_TRUE(vk::push_keys(d, keys.data(), keys.size()));
        d.lock.word.store(c.word);
        const std::string cmd = "VK_SCREEN=" + made.path() +
                                " timeout 20 " VK_BIN_DIR "/platform_probe < /dev/null 2> " +
                                (dir.path() / "err").string();
        const int rc = std::system(cmd.c_str());
        EXPECT_EQ(WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, c.status) << dir.read("err");
        if (c.status == 1) {
            EXPECT_NE(dir.read("err").find("cannot be used: its lock is held by process " + std::to_string(keeper) +
                                           ", which does not let go"),
                      std::string::npos)
                << dir.read("err");
        }
    }
    kill(keeper, SIGKILL);
    waitpid(keeper, nullptr, 0);
}

// A stranger's pid written into the lock word while a program runs: the
// driver and the program wait for it no longer than the two seconds, and
// the program goes on to its end.
TEST_F(ScreenFiles, AStrangerWrittenIntoTheLockWhileAProgramRunsIsTakenOver) {
    vk::Harness h(VK_BIN_DIR "/platform_probe");
    h.wait();
    h.device().lock.word.store(1);  // init: running, and none of the screen's
    const uint64_t start = vk::monotonic_ns();
    h.keys("quit{Enter}");
    h.wait();
    EXPECT_EQ(h.status(), "exited 3");
    EXPECT_GE(vk::monotonic_ns() - start, 2'000'000'000u) << "taken over before its two seconds";
}

// A program killed while it holds the lock, not yet waited for by its
// parent: whoever waits for the lock takes it over.
TEST_F(ScreenFiles, ALockWhoseHolderIsKilledIsTakenOverByTheOneWaitingForIt) {
    vk::ScreenFile made = vk::ScreenFile::create(vk::Driver::harness, true);
    vk::Device& d = made.device();
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        vk::DeviceLock l(d);
        (void)!write(ready[1], "x", 1);
        pause();
        _exit(0);
    }
    char x;
    ASSERT_EQ(read(ready[0], &x, 1), 1);
    std::atomic<bool> taken{false};
    std::thread taker([&] {
        vk::DeviceLock l(d);
        taken = true;
    });
    kill(holder, SIGKILL);
    EXPECT_TRUE(vk_test::eventually([&] { return taken.load(); }));
    taker.join();
    waitpid(holder, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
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

// The window holds a close for unsaved edits only of a program still on the
// screen: one that ended (or was killed) holds nothing back.
TEST_F(ScreenFiles, UnsavedEditsCountOnlyForAProgramStillOnTheScreen) {
    vk::ScreenFile file = vk::ScreenFile::create(vk::Driver::harness, true);
    vk::Device& d = file.device();
    d.program_pids[0] = 100;
    d.program_pids[1] = getpid();
    d.program_depth = 2;
    EXPECT_FALSE(vk::edits_unsaved(d)) << "no one said so";
    d.unsaved_pid = getpid();
    EXPECT_TRUE(vk::edits_unsaved(d));
    d.unsaved_pid = 100;  // the launcher below it
    EXPECT_TRUE(vk::edits_unsaved(d));
    d.unsaved_pid = getpid();
    d.program_depth = 1;  // it has ended
    EXPECT_FALSE(vk::edits_unsaved(d));
    d.unsaved_pid = gone_pid();
    d.program_depth = 2;
    EXPECT_FALSE(vk::edits_unsaved(d)) << "a pid never on the screen";
}

}  // namespace
