/*
 * Finds the running executable through /proc/self/exe, derives its name, folder and helper
 * programs' paths from that, and reads another process's state from /proc.
 */
#include "process.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

namespace vk {
namespace {

std::string self_path() {
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    // readlink adds no terminator, so its count sets the length; the fallback keeps a slash so
    // that program_dir gives "." for it.
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string("./program");
}

}  // namespace

std::string program_name() {
    const std::string p = self_path();
    return p.substr(p.rfind('/') + 1);
}

std::string program_dir() {
    const std::string p = self_path();
    const std::size_t slash = p.rfind('/');
    // For "/prog" the slash is at 0 and substr would give an empty string.
    return slash == 0 ? "/" : p.substr(0, slash);
}

std::string helper_path(const std::string& name) {
    std::string beside = program_dir() + "/" + name;
    if (access(beside.c_str(), X_OK) == 0) return beside;
    return program_dir() + "/../libexec/vesk/" + name;
}

bool running(int pid) {
    if (pid <= 0) return false;
    char path[32];
    std::snprintf(path, sizeof path, "/proc/%d/stat", pid);
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    // EPERM still means the process exists; a vanished pid fails with ESRCH.
    if (fd < 0) return kill(pid, 0) == 0 || errno == EPERM;  // no /proc: alive or not, no more
    char stat[512];
    const ssize_t n = read(fd, stat, sizeof stat - 1);
    close(fd);
    if (n <= 0) return false;  // it went while we looked
    stat[n] = '\0';
    // "pid (name) S ...": the name may hold anything, the state follows the last ')'.
    const char* end = std::strrchr(stat, ')');
    // For "7 (a) b) S 1", end[2] is 'S'.
    return end && end[1] == ' ' && end[2] != '\0' && end[2] != 'Z' && end[2] != 'X';
}

}  // namespace vk
