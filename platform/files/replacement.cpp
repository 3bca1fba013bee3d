// One file's replacement: the new contents in a synced file beside it,
// renamed over it; or, for a file with several names or an owner of its
// own, written in place with a kept copy beside it. Where neither file can
// be made beside it, the save is refused rather than written unguarded.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/files/parts.h"
#include "platform/notices.h"
#include "platform/process.h"

namespace vk::file_parts {

Replacement::Replacement(std::string name, std::string target)
    : name_(std::move(name)), target_(std::move(target)), folder_(folder_of(target_)) {}

Replacement::~Replacement() {
    const int why = errno;
    if (!tmp_.empty()) unlink(tmp_.c_str());
    if (!kept_.empty()) {  // prepared and never committed: the file was not touched
        unlink(kept_.c_str());
        sync_folder(folder_);
    }
    errno = why;
}

bool Replacement::fail(const std::string& why) {
    failure_ = "cannot save " + name_ + ": " + why;
    return false;
}

bool Replacement::fail_errno() { return fail(std::strerror(errno)); }

bool Replacement::prepare(std::string_view contents, bool tidy_first) {
    contents_ = contents;
    struct stat st;
    const bool exists = stat(target_.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) return fail_errno();
    if (exists && !S_ISREG(st.st_mode)) return fail(not_a_file(name_, st.st_mode));
    if (exists && !may_write(target_, st)) return fail(std::strerror(EACCES));
    if (tidy_first) tidy(folder_, target_.substr(folder_.size()));

    const std::string tag = writer_tag();
    tmp_ = target_ + std::string(saving_mark) + tag + ".XXXXXX";
    UniqueFd fd(mkostemp(tmp_.data(), O_CLOEXEC));
    if (!fd) {
        const int why = errno;
        tmp_.clear();
        errno = why;
        // Without a kept copy a write in place that broke off would lose
        // both the old file and the new.
        if (exists && (why == EACCES || why == EPERM || why == EROFS)) {
            failure_ = "cannot save " + name_ + " safely: its folder cannot be written";
            return false;
        }
        return fail_errno();
    }
    const mode_t mode = exists ? st.st_mode & 07777 : new_file_mode();
    // Every name of a linked file must see the new contents, and a shared
    // file keeps its owner and group: both are written in place rather than
    // replaced.
    in_place_ = exists && (st.st_nlink > 1 || ((st.st_uid != geteuid() || st.st_gid != getegid()) &&
                                               fchown(fd.get(), st.st_uid, st.st_gid) != 0));
    if (in_place_) {
        fd = UniqueFd();
        unlink(tmp_.c_str());
        tmp_.clear();
        const Loaded old = read_regular(target_);
        if (!old.found) return fail(old.why);
        old_ = old.bytes;
        // The copy counts as kept once it has its name and the name is on the disk.
        const std::string kept = target_ + std::string(kept_mark) + tag;
        if (!write_whole(target_, kept, kept_record(old_, contents), mode)) return fail_errno();
        kept_ = kept;
        return true;
    }
    bool ok = fchmod(fd.get(), mode) == 0 && write_all(fd.get(), contents) && sync_fd(fd.get());
    const int why = errno;
    ok = fd.close() && ok;
    if (!ok) {
        errno = why;
        return fail_errno();
    }
    return true;
}

bool Replacement::commit() {
    if (!in_place_) {
        if (!rename_file(tmp_, target_)) return fail_errno();
        tmp_.clear();
        return sync_folder(folder_) || fail_errno();
    }
    bool ok = write_in_place(target_, contents_);
    int why = errno;
    // Broken off: the old contents go back. Should that fail too, the copy
    // stays for the next load or save to put back.
    if (ok || write_in_place(target_, old_)) {
        unlink(kept_.c_str());
        if (!sync_folder(folder_) && ok) {
            ok = false;
            why = errno;
        }
    }
    kept_.clear();
    errno = why;
    return ok || fail_errno();
}

Saved replace_target(const std::string& name, const std::string& target, std::string_view contents, bool tidy_first) {
    Replacement r(name, target);
    if (r.prepare(contents, tidy_first) && r.commit()) return {};
    return {r.failure()};
}

void tell_not_saved(const std::string& name, const std::string& failure) {
    std::fprintf(stderr, "%s: %s\n", program_name().c_str(), failure.c_str());
    // The title's words: "NAME not saved: REASON", the reason as the saver
    // gave it after "cannot save NAME" (or "cannot save NAME safely").
    const std::string said = "cannot save " + name;
    const std::size_t colon = failure.starts_with(said) ? failure.find(": ", said.size()) : std::string::npos;
    notice_not_saved(name, colon == std::string::npos ? failure : failure.substr(colon + 2));
}

}  // namespace vk::file_parts

namespace vk {

Saved replace_file(const std::string& name, std::string_view contents) {
    const std::optional<std::string> target = file_parts::link_target(name);
    if (!target) return {"cannot save " + name + ": " + std::strerror(errno)};
    return file_parts::replace_target(name, *target, contents);
}

bool save_file(const std::string& name, std::string_view contents) { return save_files({{name, contents}}); }

}  // namespace vk
