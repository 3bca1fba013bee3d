#include "files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "process.h"

namespace vk {
namespace {

constexpr int link_hops = 40;  // as many as the kernel follows

bool write_all(int fd, std::string_view s) {
    while (!s.empty()) {
        const ssize_t n = ::write(fd, s.data(), s.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        s.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// "dir/" of "dir/name", "" of a name in the current folder.
std::string folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string opened_folder(const std::string& folder) { return folder.empty() ? "." : folder; }

// The file a name stands for once its symbolic links are followed; it need
// not exist yet (a link to a file still to be made).
std::optional<std::string> link_target(std::string path) {
    for (int hop = 0; hop < link_hops; ++hop) {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::string to(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t n = readlink(path.c_str(), to.data(), to.size());
        if (n < 0 || static_cast<std::size_t>(n) >= to.size()) return std::nullopt;
        to.resize(static_cast<std::size_t>(n));
        path = to.starts_with('/') ? to : folder_of(path) + to;
    }
    return std::nullopt;
}

// The write permission as the user means it: root may write anything, so
// for root a file with no write bit at all counts as write-protected.
bool may_write(const std::string& path, const struct stat& st) {
    if (geteuid() == 0) return (st.st_mode & 0222) != 0;
    return faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

mode_t new_file_mode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// Removes "NAME.saving.PID.XXXXXX" files of processes that no longer run:
// what a save killed half-way leaves.
void remove_stale(const std::string& folder, const std::string& base) {
    DIR* dir = opendir(opened_folder(folder).c_str());
    if (dir == nullptr) return;
    const std::string prefix = base + std::string(saving_mark);
    while (const dirent* e = readdir(dir)) {
        const std::string_view entry(e->d_name);
        if (!entry.starts_with(prefix)) continue;
        const std::string rest(entry.substr(prefix.size()));
        char* end = nullptr;
        errno = 0;
        const long pid = std::strtol(rest.c_str(), &end, 10);
        const std::string_view tail(end);  // ".XXXXXX" as mkstemp fills it
        if (errno != 0 || end == rest.c_str() || !std::isdigit(static_cast<unsigned char>(rest[0])) || pid <= 0 ||
            tail.size() != 7 || tail[0] != '.' || !std::all_of(tail.begin() + 1, tail.end(), [](char c) {
                return std::isalnum(static_cast<unsigned char>(c));
            }))
            continue;
        if (pid == getpid() || kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        unlink((folder + std::string(entry)).c_str());
    }
    closedir(dir);
}

// When no file can be made beside it: overwrite, cut to length, flush. A
// failure part-way leaves the file damaged, so this is the last resort.
bool write_in_place(const std::string& path, std::string_view contents) {
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok =
        write_all(fd, contents) && ftruncate(fd, static_cast<off_t>(contents.size())) == 0 && fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

// The rename is kept only once the folder's entry is on the disk.
bool sync_folder(const std::string& folder) {
    const int fd = open(opened_folder(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = fsync(fd) == 0 || errno == EINVAL;  // a file system without folder syncs
    ::close(fd);
    return ok;
}

}  // namespace

bool replace_file(const std::string& name, std::string_view contents) {
    const std::optional<std::string> target = link_target(name);
    if (!target) return false;
    struct stat st;
    const bool exists = stat(target->c_str(), &st) == 0;
    if (!exists && errno != ENOENT) return false;
    if (exists && (!S_ISREG(st.st_mode) || !may_write(*target, st))) return false;

    const std::string folder = folder_of(*target);
    remove_stale(folder, target->substr(folder.size()));
    std::string tmp = *target + std::string(saving_mark) + std::to_string(getpid()) + ".XXXXXX";
    const int fd = mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) return exists && (errno == EACCES || errno == EPERM) && write_in_place(*target, contents);

    bool ok = fchmod(fd, exists ? st.st_mode & 07777 : new_file_mode()) == 0;
    // A shared file keeps its owner and group, or is written in place rather
    // than taken from the others who may write it.
    if (ok && exists && (st.st_uid != geteuid() || st.st_gid != getegid()) && fchown(fd, st.st_uid, st.st_gid) != 0) {
        ::close(fd);
        unlink(tmp.c_str());
        return write_in_place(*target, contents);
    }
    ok = ok && write_all(fd, contents) && fsync(fd) == 0;
    if (::close(fd) != 0 || !ok || std::rename(tmp.c_str(), target->c_str()) != 0) {
        unlink(tmp.c_str());
        return false;
    }
    return sync_folder(folder);
}

bool save_file(const std::string& name, std::string_view contents) {
    if (replace_file(name, contents)) return true;
    std::fprintf(stderr, "%s: cannot save %s\n", program_name().c_str(), name.c_str());
    return false;
}

FolderLock::FolderLock(const std::string& name) {
    const std::optional<std::string> target = link_target(name);
    fd_ = open(opened_folder(folder_of(target ? *target : name)).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return;
    while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {}
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace vk
