// What stands at a name: the file its links lead to, whether it is a
// regular file, and its bytes read without ever waiting on a FIFO.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/files/parts.h"

namespace vk {
namespace file_parts {

std::string folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string opened_folder(const std::string& folder) { return folder.empty() ? "." : folder; }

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
    errno = ELOOP;
    return std::nullopt;
}

const char* kind_of(mode_t mode) {
    if (S_ISREG(mode)) return nullptr;
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return "a special file";
}

std::vector<std::string> entries_of(const std::string& folder) {
    std::vector<std::string> names;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(opened_folder(folder).c_str()), closedir);
    if (!dir) return names;
    while (const dirent* e = readdir(dir.get())) names.emplace_back(e->d_name);
    return names;
}

std::string not_a_file(const std::string& name, mode_t mode) {
    const char* kind = kind_of(mode);
    return kind ? name + " is " + kind + ", not a file" : "";
}

Loaded read_regular(const std::string& path) {
    Loaded l;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        l.missing = errno == ENOENT;
        l.why = std::strerror(errno);
        return l;
    }
    if (!S_ISREG(st.st_mode)) {
        l.why = S_ISDIR(st.st_mode) ? "is a folder" : "is not a regular file";
        return l;
    }
    // Without blocking, should a FIFO have taken its place since.
    const UniqueFd fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd || fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        l.why = !fd ? std::strerror(errno) : "is not a regular file";
        return l;
    }
    char buf[16384];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            l.why = std::strerror(errno);
            l.bytes.clear();
            return l;
        }
        if (n == 0) break;
        l.bytes.append(buf, static_cast<std::size_t>(n));
    }
    l.found = true;
    return l;
}

// For root, who may write anything, a file with no write bit at all counts
// as write-protected.
bool may_write(const std::string& path, const struct stat& st) {
    if (geteuid() == 0) return (st.st_mode & 0222) != 0;
    return faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

mode_t new_file_mode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace file_parts

Loaded read_regular_file(const std::string& path) { return file_parts::read_regular(path); }

std::string not_a_file(const std::string& name) {
    struct stat st;
    if (stat(name.c_str(), &st) != 0) return "";  // nothing there: the save makes it, or says why it cannot
    return file_parts::not_a_file(name, st.st_mode);
}

}  // namespace vk
