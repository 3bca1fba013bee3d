#include "data_folder.h"

#include <fcntl.h>
#include <pwd.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "language.h"
#include "process.h"
#include "unique_fd.h"

namespace fs = std::filesystem;

namespace vk {
namespace {

[[noreturn]] void fail(const std::string& what, int err) { throw std::runtime_error(what + ": " + std::strerror(err)); }

std::string home_folder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
    throw std::runtime_error("there is no home folder (HOME is not set)");
}

// Makes the folder and those above it, as the XDG rules ask: mode 0700.
void make_folders(const std::string& path) {
    std::string part;
    for (std::size_t at = 0; at != std::string::npos;) {
        at = path.find('/', at + 1);
        part = path.substr(0, at);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) fail(part, errno);
    }
    struct stat st;
    if (stat(path.c_str(), &st) != 0) fail(path, errno);
    if (!S_ISDIR(st.st_mode)) fail(path, ENOTDIR);
}

bool write_all(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

// Copies `from` to `to` unless `to` is there: through a temporary file
// beside it, renamed into place only where no file has that name, so a
// copy cut short leaves nothing that would count as the user's file.
void copy_new(const std::string& from, const std::string& to) {
    struct stat st;
    if (lstat(to.c_str(), &st) == 0) return;
    const UniqueFd in(open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (!in) fail(from, errno);
    std::string temp = to + ".laying-out.XXXXXX";
    UniqueFd out(mkostemp(temp.data(), O_CLOEXEC));
    if (!out) fail(to, errno);
    char buf[65536];
    ssize_t n = 0;
    bool ok = true;
    while (ok && ((n = ::read(in.get(), buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR)))
        if (n > 0) ok = write_all(out.get(), buf, static_cast<std::size_t>(n));
    int err = ok && n == 0 ? 0 : errno;
    const mode_t mask = umask(0);
    umask(mask);
    if (err == 0 && (fchmod(out.get(), 0666 & ~mask) != 0 || fsync(out.get()) != 0)) err = errno;
    if (!out.close() && err == 0) err = errno;
    if (err == 0 && renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        err = errno;
        // A file system without that rename: a hard link does the same.
        if (err == EINVAL || err == ENOSYS) err = link(temp.c_str(), to.c_str()) == 0 ? 0 : errno;
        if (err == EEXIST) err = 0;  // made meanwhile: it is the user's
    }
    unlink(temp.c_str());
    if (err != 0) fail(to, err);
}

}  // namespace

std::string user_data_folder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // The XDG rules ignore a relative path.
    const std::string base = xdg && xdg[0] == '/' ? std::string(xdg) : home_folder() + "/.local/share";
    return base + "/vesk";
}

std::string default_data_folder() {
    const std::string bin = program_dir();
    // The English set (its names in English, the files the same formats)
    // when the screens speak English; the Japanese set otherwise.
    static constexpr const char* english_set[] = {"/../share/vesk/data-en", "/../data-en"};
    static constexpr const char* japanese_set[] = {"/../share/vesk/data", "/../data"};
    for (const char* beside : english() ? english_set : japanese_set) {
        std::error_code ec;
        if (fs::is_directory(bin + beside, ec)) return fs::weakly_canonical(bin + beside, ec).string();
    }
    return "";
}

void lay_out(const std::string& from, const std::string& to) {
    make_folders(to);
    std::error_code ec;
    for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (it->is_directory(ec)) lay_out(it->path().string(), to + "/" + name);
        else if (it->is_regular_file(ec)) copy_new(it->path().string(), to + "/" + name);
    }
    if (ec) fail(from, ec.value());
}

}  // namespace vk
