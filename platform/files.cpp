#include "files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace vk {
namespace {

bool write_all(int fd, std::string_view s) {
    while (!s.empty()) {
        const ssize_t n = ::write(fd, s.data(), s.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        s.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// The mode a new data file gets: the old file's, else what umask allows.
mode_t mode_for(const std::string& name) {
    struct stat st;
    if (stat(name.c_str(), &st) == 0) return st.st_mode & 07777;
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

bool replace_file(const std::string& name, std::string_view contents) {
    std::string tmp = name + ".XXXXXX";
    const int fd = mkstemp(tmp.data());
    if (fd < 0) return false;
    const bool ok = fchmod(fd, mode_for(name)) == 0 && write_all(fd, contents) && fsync(fd) == 0;
    if (::close(fd) != 0 || !ok || std::rename(tmp.c_str(), name.c_str()) != 0) {
        unlink(tmp.c_str());
        return false;
    }
    return true;
}

}  // namespace vk
