// The fault seam, and every step of a save through it: each write, sync,
// rename and cut asks the hook first, so a test can fail or kill a save at
// any of them. The folder's sync is here too, the one Linux-only step.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/files/parts.h"

namespace vk {
namespace {

SaveFault& fault_hook() {
    static SaveFault hook;
    return hook;
}

// VK_SAVE_FAULT=N:WHAT, read once: the step it fails and how.
struct EnvFault {
    long step = 0;  // 0: none
    int error = 0;  // else the process is killed there
};

EnvFault env_fault() {
    EnvFault f;
    const char* s = std::getenv("VK_SAVE_FAULT");
    if (s == nullptr) return f;
    char* end = nullptr;
    const long step = std::strtol(s, &end, 10);
    const std::string_view what = *end == ':' ? std::string_view(end + 1) : std::string_view();
    if (step <= 0 || (what != "ENOSPC" && what != "EIO" && what != "kill")) return f;
    f.step = step;
    f.error = what == "ENOSPC" ? ENOSPC : what == "EIO" ? EIO : 0;
    return f;
}

// 0 to take the step, else the errno it fails with.
int fault_at(SaveStep step) {
    if (fault_hook()) return fault_hook()(step);
    static const EnvFault f = env_fault();
    static long steps = 0;
    if (f.step == 0 || ++steps != f.step) return 0;
    std::fprintf(stderr, "VK_SAVE_FAULT: step %ld (%s): %s\n", steps, step_name(step),
                 f.error ? std::strerror(f.error) : "killed");
    if (f.error == 0) std::raise(SIGKILL);
    return f.error;
}

}  // namespace

const char* step_name(SaveStep step) {
    switch (step) {
        case SaveStep::write: return "write";
        case SaveStep::sync: return "sync";
        case SaveStep::rename: return "rename";
        case SaveStep::truncate: return "truncate";
    }
    return "?";
}

void set_save_fault(SaveFault hook) { fault_hook() = std::move(hook); }

namespace file_parts {

bool faulted(SaveStep step) {
    const int e = fault_at(step);
    if (e != 0) errno = e;
    return e != 0;
}

bool write_all(int fd, std::string_view s) {
    while (!s.empty()) {
        if (faulted(SaveStep::write)) return false;
        const ssize_t n = ::write(fd, s.data(), s.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        s.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool sync_fd(int fd) { return !faulted(SaveStep::sync) && fsync(fd) == 0; }

bool rename_file(const std::string& from, const std::string& to) {
    return !faulted(SaveStep::rename) && std::rename(from.c_str(), to.c_str()) == 0;
}

// A rename or removal is kept only once the folder's entry is on the disk.
bool sync_folder(const std::string& folder) {
    const UniqueFd fd(open(opened_folder(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd) return false;
    return !faulted(SaveStep::sync) && (fsync(fd.get()) == 0 || errno == EINVAL);  // EINVAL: no folder syncs
}

bool write_in_place(const std::string& path, std::string_view contents) {
    UniqueFd fd(open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!fd) return false;
    const bool ok = write_all(fd.get(), contents) && !faulted(SaveStep::truncate) &&
                    ftruncate(fd.get(), static_cast<off_t>(contents.size())) == 0 && sync_fd(fd.get());
    const int why = errno;
    const bool closed = fd.close();
    errno = why;
    return ok && closed;
}

bool write_whole(const std::string& beside, const std::string& path, std::string_view bytes, mode_t mode) {
    std::string tmp = beside + std::string(saving_mark) + writer_tag() + ".XXXXXX";
    UniqueFd fd(mkostemp(tmp.data(), O_CLOEXEC));
    if (!fd) return false;
    bool ok = fchmod(fd.get(), mode) == 0 && write_all(fd.get(), bytes) && sync_fd(fd.get());
    int why = errno;
    if (!fd.close() && ok) {
        ok = false;
        why = errno;
    }
    if (ok && !rename_file(tmp, path)) {
        ok = false;
        why = errno;
    }
    if (!ok) {
        unlink(tmp.c_str());
        errno = why;
        return false;
    }
    return sync_folder(folder_of(path));
}

}  // namespace file_parts
}  // namespace vk
