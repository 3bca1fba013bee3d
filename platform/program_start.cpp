// The desktop's program start: a child process in the current folder with
// the screen inherited, the program from the running program's folder, any
// other command through /bin/sh.
#include "program_start.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "device.h"
#include "process.h"
#include "screen.h"

extern char** environ;

namespace vk {

std::optional<int> start_program(const Command& command) {
    Device& d = screen();  // made first, so the child inherits it
    std::string path = "/bin/sh";
    std::vector<std::string> args = {"sh", "-c", command.text};
    if (!command.exe.empty()) {
        path = program_dir() + "/" + command.exe;
        args = command.words;
        args[0] = path;
    }
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    // The child gets the signal that ends this program's key waits unblocked.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    sigdelset(&mask, wake_signal);
    posix_spawnattr_setsigmask(&attr, &mask);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
    pid_t pid = 0;
    const bool started =
        access(path.c_str(), X_OK) == 0 && posix_spawn(&pid, path.c_str(), nullptr, &attr, argv.data(), environ) == 0;
    posix_spawnattr_destroy(&attr);
    if (!started) return std::nullopt;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    child_ended(d);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace vk
