// A program that waits for a key sleeps until something happens: it never
// wakes to look whether its window is still there, and the end of its
// driver (a window killed, a harness gone) ends it at once.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "platform/harness/harness.h"
#include "tests/support/files.h"
#include "tests/support/wait.h"

namespace {

using vk_test::sleeps_of;

// The process's state letter (S asleep, R running, Z ended), or 'X' when it is gone.
char state_of(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(in, stat)) return 'X';
    const auto end = stat.rfind(')');
    return end == std::string::npos || end + 2 >= stat.size() ? 'X' : stat[end + 2];
}

TEST(KeyWait, AWaitingProgramSleepsUntilItsDriverEndsAndThenEnds) {
    const vk_test::ScratchDir dir;
    int to_test[2];
    ASSERT_EQ(pipe(to_test), 0);
    // The driver: a harness of its own process, killed outright below.
    const pid_t driver = fork();
    ASSERT_GE(driver, 0);
    if (driver == 0) {
        try {
            setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
            vk::RunOptions real;
            real.real_time = true;
            vk::Harness h(VK_BIN_DIR "/platform_probe", {}, real);
            h.wait();
            const pid_t program = h.device().program_pids[0];
            (void)!write(to_test[1], &program, sizeof program);
            pause();
        } catch (...) {
            _exit(1);  // the test sees no program
        }
        _exit(0);
    }
    close(to_test[1]);
    struct Cleanup {  // whatever happens, nothing of the test stays behind
        pid_t driver, program = 0;
        ~Cleanup() {
            // An id of 0 or below would signal the whole test run's group.
            if (program > 0) kill(program, SIGKILL);
            kill(driver, SIGKILL);
            waitpid(driver, nullptr, 0);
        }
    } cleanup{driver};
    pid_t& program = cleanup.program;
    ASSERT_EQ(read(to_test[0], &program, sizeof program), static_cast<ssize_t>(sizeof program));
    close(to_test[0]);
    ASSERT_GT(program, 0) << "the device names no program";

    // Once it has lain down (it waits from before its sleep), for longer
    // than a look every so often would leave it alone.
    ASSERT_TRUE(vk_test::eventually([&] { return state_of(program) == 'S'; })) << state_of(program);
    const long before = sleeps_of(program);
    ASSERT_GE(before, 0);
    usleep(1'500'000);
    EXPECT_EQ(sleeps_of(program), before) << "the program woke while it waited for a key";

    kill(driver, SIGKILL);
    waitpid(driver, nullptr, 0);
    EXPECT_TRUE(vk_test::eventually([&] { return state_of(program) == 'X' || state_of(program) == 'Z'; }, 5000))
        << "the program outlived its driver";
}

}  // namespace
