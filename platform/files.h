// Replacing a data file safely, as trusted savers do: the new contents go
// to a temporary file beside the file, are flushed, then renamed over it and
// the folder synced, so a failed save never destroys the file it was to
// replace. A file the user may not write is never replaced; a symbolic link
// stays a link (its target is replaced); a writable file in a folder where
// no temporary file can be made, or one whose owner and group a new file
// could not keep, is written in place.
#pragma once

#include <string>
#include <string_view>

namespace vk {

// Returns false (the old file untouched) when any step fails.
bool replace_file(const std::string& name, std::string_view contents);

// replace_file for a program's own save: a failure is also told on standard
// error, naming the file, since on the screen the programs only beep.
bool save_file(const std::string& name, std::string_view contents);

// The name part that marks a temporary file of replace_file: a save of
// "NAME" by process PID writes "NAME.saving.PID.XXXXXX" first. One whose
// writer is gone is removed by the next save of the same file.
inline constexpr std::string_view saving_mark = ".saving.";

// Holds the folder of `name` locked against other holders until it is
// destroyed, so a read, merge and save of a file shared by several running
// programs is done by one of them at a time. Without a lock to be had (a
// folder that cannot be opened) it holds nothing and the save goes on.
class FolderLock {
public:
    explicit FolderLock(const std::string& name);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_ = -1;
};

}  // namespace vk
