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
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "process.h"

namespace vk {
namespace {

constexpr int link_hops = 40;  // as many as the kernel follows

// --- The fault seam -----------------------------------------------------------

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

bool faulted(SaveStep step) {
    const int e = fault_at(step);
    if (e != 0) errno = e;
    return e != 0;
}

// --- The steps of a save, each through the seam -------------------------------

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

// "dir/" of "dir/name", "" of a name in the current folder.
std::string folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string opened_folder(const std::string& folder) { return folder.empty() ? "." : folder; }

// A rename or removal is kept only once the folder's entry is on the disk.
bool sync_folder(const std::string& folder) {
    const int fd = open(opened_folder(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = !faulted(SaveStep::sync) && (fsync(fd) == 0 || errno == EINVAL);  // EINVAL: no folder syncs
    ::close(fd);
    return ok;
}

// Overwrites the file, cuts it to length and flushes it: every name of it
// sees the new contents. A failure part-way leaves it damaged.
bool write_in_place(const std::string& path, std::string_view contents) {
    const int fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = write_all(fd, contents) && !faulted(SaveStep::truncate) &&
                    ftruncate(fd, static_cast<off_t>(contents.size())) == 0 && sync_fd(fd);
    const int why = errno;
    const bool closed = ::close(fd) == 0;
    errno = why;
    return ok && closed;
}

// --- Names, files and their writers -------------------------------------------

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
    errno = ELOOP;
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

bool is_gone(long pid) { return pid != getpid() && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

// The writer's number in "PID" or "PID.XXXXXX" (as mkstemp fills it), or 0.
long writer_of(std::string_view rest, bool with_tail) {
    std::size_t digits = 0;
    while (digits < rest.size() && std::isdigit(static_cast<unsigned char>(rest[digits]))) ++digits;
    if (digits == 0 || digits > 9) return 0;
    const std::string_view tail = rest.substr(digits);
    if (with_tail ? tail.size() != 7 || tail[0] != '.' ||
                        !std::all_of(tail.begin() + 1, tail.end(),
                                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)); })
                  : !tail.empty())
        return 0;
    return std::strtol(std::string(rest.substr(0, digits)).c_str(), nullptr, 10);
}

// What stands at `path`, read only when it is a regular file.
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
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        l.why = fd < 0 ? std::strerror(errno) : "is not a regular file";
        if (fd >= 0) ::close(fd);
        return l;
    }
    char buf[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            l.why = std::strerror(errno);
            l.bytes.clear();
            ::close(fd);
            return l;
        }
        if (n == 0) break;
        l.bytes.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    l.found = true;
    return l;
}

// Puts away what the saves of a writer that is gone left beside `base` (and
// beside its "~"): a temporary file is removed; a kept copy means a write in
// place may have broken off, so the copy goes back into the file first.
void tidy(const std::string& folder, const std::string& base) {
    DIR* dir = opendir(opened_folder(folder).c_str());
    if (dir == nullptr) return;
    std::vector<std::string> stale, kept;
    while (const dirent* e = readdir(dir)) {
        const std::string_view entry(e->d_name);
        for (const std::string& of : {base, base + "~"}) {
            if (!entry.starts_with(of)) continue;
            const std::string_view rest = entry.substr(of.size());
            if (rest.starts_with(saving_mark) && is_gone(writer_of(rest.substr(saving_mark.size()), true)))
                stale.emplace_back(entry);
            if (rest.starts_with(kept_mark) && is_gone(writer_of(rest.substr(kept_mark.size()), false)))
                kept.push_back(of + "\n" + std::string(entry));
        }
    }
    closedir(dir);
    for (const std::string& name : stale) unlink((folder + name).c_str());
    for (const std::string& pair : kept) {
        const std::size_t nl = pair.find('\n');
        const std::string file = folder + pair.substr(0, nl), copy = folder + pair.substr(nl + 1);
        const Loaded old = read_regular(copy);
        if (old.found && write_in_place(file, old.bytes)) {
            unlink(copy.c_str());
            sync_folder(folder);
        }
    }
}

// --- What the program loaded and saved ---------------------------------------

// The files this program has read or written, as it last saw them.
struct Seen {
    bool found;
    std::size_t size, hash;
};

std::map<std::string, Seen>& seen_files() {
    static std::map<std::string, Seen> seen;
    return seen;
}

std::string key_of(const std::string& target) {
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::absolute(target, ec);
    return ec ? target : p.lexically_normal().string();
}

Seen seen_as(bool found, std::string_view bytes) {
    return {found, bytes.size(), found ? std::hash<std::string_view>()(bytes) : 0};
}

void remember(const std::string& target, bool found, std::string_view bytes) {
    seen_files()[key_of(target)] = seen_as(found, bytes);
}

// --- One file's replacement ---------------------------------------------------

// A replacement in two steps, so that several files can be written before
// any of them is put in place: prepare() writes the new contents to a
// synced file beside the old (or, for a file written in place, a synced copy
// of the old contents), commit() puts them in place.
class Replacement {
public:
    explicit Replacement(std::string target) : target_(std::move(target)), folder_(folder_of(target_)) {}
    ~Replacement() {
        const int why = errno;
        if (!tmp_.empty()) unlink(tmp_.c_str());
        if (!kept_.empty()) {  // prepared and never committed: the file was not touched
            unlink(kept_.c_str());
            sync_folder(folder_);
        }
        errno = why;
    }
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;

    bool prepare(std::string_view contents);
    bool commit();

private:
    enum class Way { rename, in_place_kept, in_place };

    std::string target_, folder_;
    std::string_view contents_;
    Way way_ = Way::rename;
    std::string tmp_, kept_, old_;
};

bool Replacement::prepare(std::string_view contents) {
    contents_ = contents;
    struct stat st;
    const bool exists = stat(target_.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) return false;
    if (exists && !S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    if (exists && !may_write(target_, st)) {
        errno = EACCES;
        return false;
    }
    tidy(folder_, target_.substr(folder_.size()));

    tmp_ = target_ + std::string(saving_mark) + std::to_string(getpid()) + ".XXXXXX";
    const int fd = mkostemp(tmp_.data(), O_CLOEXEC);
    if (fd < 0) {
        tmp_.clear();
        if (!exists || (errno != EACCES && errno != EPERM)) return false;
        way_ = Way::in_place;  // no file can be made beside it: the last resort
        return true;
    }
    bool ok = fchmod(fd, exists ? st.st_mode & 07777 : new_file_mode()) == 0;
    // Every name of a linked file must see the new contents, and a shared
    // file keeps its owner and group: both are written in place rather than
    // replaced.
    const bool in_place = exists && (st.st_nlink > 1 || ((st.st_uid != geteuid() || st.st_gid != getegid()) &&
                                                         fchown(fd, st.st_uid, st.st_gid) != 0));
    if (in_place) {
        const Loaded old = read_regular(target_);
        old_ = old.bytes;
        ok = ok && old.found && write_all(fd, old_) && sync_fd(fd);
    } else {
        ok = ok && write_all(fd, contents) && sync_fd(fd);
    }
    const int why = errno;
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        errno = why;
        return false;
    }
    if (!in_place) return true;
    // The copy counts as kept once it has its name and the name is on the disk.
    const std::string kept = target_ + std::string(kept_mark) + std::to_string(getpid());
    if (!rename_file(tmp_, kept)) return false;
    tmp_.clear();
    kept_ = kept;
    way_ = Way::in_place_kept;
    return sync_folder(folder_);
}

bool Replacement::commit() {
    switch (way_) {
        case Way::rename:
            if (!rename_file(tmp_, target_)) return false;
            tmp_.clear();
            return sync_folder(folder_);
        case Way::in_place: return write_in_place(target_, contents_);
        case Way::in_place_kept: break;
    }
    bool ok = write_in_place(target_, contents_);
    const int why = errno;
    // Broken off: the old contents go back. Should that fail too, the copy
    // stays for the next load or save to put back.
    if (ok || write_in_place(target_, old_)) {
        unlink(kept_.c_str());
        ok = sync_folder(folder_) && ok;
    }
    kept_.clear();
    errno = ok ? errno : why;
    return ok;
}

void tell_not_saved(const std::string& name) {
    std::fprintf(stderr, "%s: cannot save %s: %s\n", program_name().c_str(), name.c_str(), std::strerror(errno));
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

Loaded load_file(const std::string& name) {
    const std::optional<std::string> target = link_target(name);
    if (!target) {
        Loaded l;
        l.why = std::strerror(errno);
        return l;
    }
    const std::string folder = folder_of(*target);
    tidy(folder, target->substr(folder.size()));
    Loaded l = read_regular(*target);
    if (l.found || l.missing) remember(*target, l.found, l.bytes);
    return l;
}

bool replace_file(const std::string& name, std::string_view contents) {
    const std::optional<std::string> target = link_target(name);
    if (!target) return false;
    Replacement r(*target);
    return r.prepare(contents) && r.commit();
}

bool save_file(const std::string& name, std::string_view contents) { return save_files({{name, contents}}); }

bool save_files(std::initializer_list<Contents> files) {
    struct Job {
        const Contents& file;
        std::string target;
        Loaded before;  // what was there, to put back
        std::unique_ptr<Replacement> replacement;
    };
    std::vector<Job> jobs;
    for (const Contents& f : files) {
        const std::optional<std::string> target = link_target(f.name);
        if (!target) {
            tell_not_saved(f.name);
            return false;
        }
        jobs.push_back({f, *target, read_regular(*target), nullptr});
    }
    // Another program's work on a file since this one saw it is kept first.
    for (const Job& j : jobs) {
        const auto seen = seen_files().find(key_of(j.target));
        if (seen == seen_files().end() || !j.before.found) continue;
        const Seen now = seen_as(true, j.before.bytes);
        if (seen->second.found && now.size == seen->second.size && now.hash == seen->second.hash) continue;
        const std::string aside = j.target + "~";
        if (!replace_file(aside, j.before.bytes)) {
            tell_not_saved(aside);
            return false;
        }
        std::fprintf(stderr,
                     "%s: %s was changed by another program since this one read or saved it; that version is kept "
                     "as %s\n",
                     program_name().c_str(), j.file.name.c_str(), aside.c_str());
    }
    for (Job& j : jobs) {
        j.replacement = std::make_unique<Replacement>(j.target);
        if (!j.replacement->prepare(j.file.bytes)) {
            tell_not_saved(j.file.name);
            return false;
        }
    }
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        if (jobs[i].replacement->commit()) continue;
        const int why = errno;
        // Those put in place get their old contents back, and so does this
        // one, which a failed folder sync leaves in place.
        for (std::size_t k = 0; k <= i; ++k) {
            if (jobs[k].before.found) replace_file(jobs[k].target, jobs[k].before.bytes);
            else if (unlink(jobs[k].target.c_str()) == 0) sync_folder(folder_of(jobs[k].target));
        }
        errno = why;
        tell_not_saved(jobs[i].file.name);
        return false;
    }
    for (const Job& j : jobs) remember(j.target, true, j.file.bytes);
    return true;
}

FolderLock::FolderLock(const std::string& name) {
    const std::optional<std::string> target = link_target(name);
    fd_ = open(opened_folder(folder_of(target ? *target : name)).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return;
    if (flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
    // Said when it waits, so a user (and a test) sees why a save stands still.
    if (errno == EWOULDBLOCK)
        std::fprintf(stderr, "%s: %s waits for another program to let go of its folder\n", program_name().c_str(),
                     name.c_str());
    while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {}
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace vk
