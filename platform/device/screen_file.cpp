// The screen file: made in the user's runtime folder by the program that
// starts a screen, mapped by every program and driver that shares it.
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "platform/device/parts.h"
#include "platform/unique_fd.h"

namespace vk {
namespace {

using device_parts::damage;
using device_parts::init_device;
using device_parts::lock_waiters;
using device_parts::remove_stale_screens;
using device_parts::take_lock;

std::string runtime_base() {
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    struct stat st;
    if (xdg && *xdg && stat(xdg, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() && access(xdg, W_OK) == 0)
        return xdg;
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
}

// The screen files this process made, which a signal that ends it removes
// too; fixed buffers, because a signal handler may not allocate.
struct OwnedPaths {
    char file[PATH_MAX];
    char dir[PATH_MAX];
};
OwnedPaths owned[4];
void (*fatal_signal_hook)() = nullptr;

void remove_on_signal(int sig) {
    if (fatal_signal_hook) fatal_signal_hook();
    for (OwnedPaths& o : owned) {
        if (o.file[0]) unlink(o.file);
        if (o.dir[0]) rmdir(o.dir);
    }
    signal(sig, SIG_DFL);
    raise(sig);
}

void own(const std::string& file, const std::string& dir) {
    static bool handlers = false;
    if (!handlers) {
        for (int sig : {SIGTERM, SIGINT, SIGHUP}) signal(sig, remove_on_signal);
        handlers = true;
    }
    for (OwnedPaths& o : owned)
        if (!o.file[0]) {
            std::snprintf(o.dir, sizeof o.dir, "%s", dir.c_str());
            std::snprintf(o.file, sizeof o.file, "%s", file.c_str());
            return;
        }
}

void disown(const std::string& file) {
    for (OwnedPaths& o : owned)
        if (file == o.file) o.file[0] = o.dir[0] = '\0';
}

}  // namespace

void at_fatal_signal(void (*hook)()) { fatal_signal_hook = hook; }

ScreenFile ScreenFile::create(Driver driver, bool virtual_time) {
    const std::string base = runtime_base();
    remove_stale_screens(base);
    std::string dir = base + "/vk-XXXXXX";
    if (!mkdtemp(dir.data()))
        throw std::runtime_error("cannot make a folder for the screen: " + std::string(std::strerror(errno)));
    const std::string path = dir + "/screen";
    void* p = MAP_FAILED;
    {
        const UniqueFd fd(open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        // The space is taken now: a file with holes would fail later, when a
        // page is first touched, by SIGBUS.
        const int err = !fd ? errno : posix_fallocate(fd.get(), 0, sizeof(Device));
        if (err != 0) {
            unlink(path.c_str());
            rmdir(dir.c_str());
            throw std::runtime_error("cannot make the screen file: " + std::string(std::strerror(err)));
        }
        p = mmap(nullptr, sizeof(Device), PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(), 0);
    }
    if (p == MAP_FAILED) {
        unlink(path.c_str());
        rmdir(dir.c_str());
        throw std::runtime_error("cannot map the screen file");
    }
    auto* d = static_cast<Device*>(p);  // posix_fallocate gave zeroed memory
    init_device(*d, driver, virtual_time);
    own(path, dir);
    return ScreenFile(d, path, true);
}

ScreenFile ScreenFile::attach(const std::string& path, int lock_wait_ms) {
    void* p = MAP_FAILED;
    {
        // Without blocking: a FIFO or a device in its place is no screen.
        const UniqueFd fd(open(path.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (!fd) throw std::runtime_error("cannot open the screen " + path + ": " + std::strerror(errno));
        struct stat st;
        if (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != static_cast<off_t>(sizeof(Device)))
            throw std::runtime_error("the screen " + path + " is not a screen of this version");
        p = mmap(nullptr, sizeof(Device), PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(), 0);
    }
    if (p == MAP_FAILED) throw std::runtime_error("cannot map the screen " + path);
    auto* d = static_cast<Device*>(p);
    if (d->magic != device_magic || d->version != device_version || d->size != sizeof(Device)) {
        munmap(p, sizeof(Device));
        throw std::runtime_error("the screen " + path + " is not a screen of this version");
    }
    if (const char* why = damage(*d)) {
        munmap(p, sizeof(Device));
        throw std::runtime_error("the screen " + path + " cannot be used: " + why);
    }
    // A lock that a running program keeps would block this one at its first
    // key; one whose holder is gone is taken over here.
    const uint64_t lock_wait_ns = static_cast<uint64_t>(std::max(lock_wait_ms, 0)) * 1'000'000;
    if (!take_lock(*d, monotonic_ns() + lock_wait_ns)) {
        const uint32_t holder = d->lock.word.load() & ~lock_waiters;
        munmap(p, sizeof(Device));
        throw std::runtime_error("the screen " + path + " cannot be used: its lock is held by process " +
                                 std::to_string(holder) + ", which does not let go");
    }
    unlock_device(*d);
    return ScreenFile(d, path, false);
}

ScreenFile::~ScreenFile() {
    if (!dev_) return;
    if (owner_) remove();
    munmap(dev_, sizeof(Device));
}

void ScreenFile::remove() {
    if (!owner_ || path_.empty()) return;
    disown(path_);
    unlink(path_.c_str());
    rmdir(path_.substr(0, path_.rfind('/')).c_str());
    owner_ = false;
}

}  // namespace vk
