// The parts of the safe file replacement (platform/files.h), a job a file:
// seam.cpp the fault seam and every step of a save through it; regular.cpp
// what stands at a name; writer.cpp who saves; seen.cpp what a program saw;
// kept.cpp kept copies of files written in place and what a gone writer
// left; replacement.cpp one file's replacement; pair.cpp files saved as
// one; folder_lock.cpp the folder's lock; load.cpp the one opener.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace vk::file_parts {

// --- seam.cpp: each step asks the fault seam first, errno tells a failure ---
bool faulted(SaveStep step);
bool write_all(int fd, std::string_view s);
bool sync_fd(int fd);
bool sync_folder(const std::string& folder);  // "" is the current folder
bool rename_file(const std::string& from, const std::string& to);
// Overwrites the file, cuts it to length and flushes it: every name of it
// sees the new contents. A failure part-way leaves it damaged.
bool write_in_place(const std::string& path, std::string_view contents);
// A synced file `path` of `bytes`, made under the temporary name of a save
// of `beside` and renamed, so that it appears whole or not at all; its
// folder synced.
bool write_whole(const std::string& beside, const std::string& path, std::string_view bytes, mode_t mode);

// --- regular.cpp ---
constexpr int link_hops = 40;                          // as many as the kernel follows
std::string folder_of(const std::string& path);        // "dir/" of "dir/name", "" of "name"
std::string opened_folder(const std::string& folder);  // "." for ""
// The file a name stands for once its symbolic links are followed; it need
// not exist yet (a link to a file still to be made).
std::optional<std::string> link_target(std::string path);
// The names in a folder ("" the current one), none when it cannot be read.
std::vector<std::string> entries_of(const std::string& folder);
// What stands at `path`, read only when it is a regular file.
Loaded read_regular(const std::string& path);
// "a FIFO", "a folder", "a device", "a socket"; nullptr for a regular file.
const char* kind_of(mode_t mode);
// vk::not_a_file of what stat found at `name`.
std::string not_a_file(const std::string& name, mode_t mode);
// The write permission as the user means it (root's too).
bool may_write(const std::string& path, const struct stat& st);
mode_t new_file_mode();

// --- writer.cpp: the one place that knows that a writer is a process ---
std::string writer_tag();  // this program's, unique among those running
// The length of a writer's tag at the start of `rest`, 0 when none.
std::size_t tag_length(std::string_view rest);
bool writer_gone(std::string_view tag);

// --- seen.cpp ---
uint64_t content_hash(std::string_view bytes);  // the same in every build
void remember(const std::string& target, bool found, std::string_view bytes);
// Whether `now`, read at `target`, is not what this program saw there last
// (false when it never saw the file).
bool changed_since_seen(const std::string& target, const Loaded& now);

// --- kept.cpp ---
// The kept copy's contents: the old bytes, and the new ones with their size
// and hash, by which a later load tells a broken-off write from a save.
std::string kept_record(std::string_view old_bytes, std::string_view new_bytes);
// What a write in place from `old_bytes` to `new_bytes` may have left.
enum class Left { old_whole, new_whole, broken_off, other };
Left as_left(std::string_view now, std::string_view old_bytes, std::string_view new_bytes);
// Puts away what gone writers' saves left beside `base` (and its "~") in
// `folder`: a set's record first (pair.cpp), then kept copies, then
// temporary files.
void tidy(const std::string& folder, const std::string& base);
void settle_kept(const std::string& folder, const std::string& base);

// --- replacement.cpp ---
// A replacement in two steps, so that several files can be written before
// any of them is put in place: prepare() writes the new contents to a
// synced file beside the old (or, for a file written in place, a synced
// copy of the old contents), commit() puts them in place.
class Replacement {
public:
    // `name` as the user gave it, for messages; `target` the file it stands for.
    Replacement(std::string name, std::string target);
    ~Replacement();
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;

    bool prepare(std::string_view contents, bool tidy_first = true);
    bool commit();
    const std::string& failure() const { return failure_; }
    // The synced file that holds the new contents until commit(), "" for a
    // file written in place.
    const std::string& waiting() const { return tmp_; }

private:
    bool fail(const std::string& why);
    bool fail_errno();

    std::string name_, target_, folder_;
    std::string_view contents_;
    bool in_place_ = false;
    std::string tmp_, kept_, old_, failure_;
};
Saved replace_target(const std::string& name, const std::string& target, std::string_view contents,
                     bool tidy_first = true);
// The failure of the save of `name` on standard error ("PROGRAM: " and
// it) and in the window's title, since on the screen the programs only beep.
void tell_not_saved(const std::string& name, const std::string& failure);

// --- pair.cpp ---
// Completes or rolls back a set whose gone writer's record names `base`.
void settle_sets(const std::string& folder, const std::string& base);

}  // namespace vk::file_parts
