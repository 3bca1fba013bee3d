// The programs' data files: read whole through one opener, and replaced
// safely, as trusted savers do. The new contents go to a temporary file
// beside the file, are flushed, then renamed over it and the folder synced,
// so a failed save never destroys the file it was to replace. A file the
// user may not write is never replaced, nor anything that is not a regular
// file; a symbolic link stays a link (its target is replaced). A file that
// has more than one name, or whose owner and group a new file could not
// keep, is written in place, its old contents kept in a synced copy beside
// it until the write is done; where no such copy can be made (a folder that
// cannot be written) the save is refused.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/unique_fd.h"

namespace vk {

// --- Reading ------------------------------------------------------------------

struct Loaded {
    bool found = false;    // a regular file, read whole into `bytes`
    bool missing = false;  // nothing of that name
    std::string bytes;
    std::string why;  // when not found: why, for a message
};

// Reads a data file whole, as every loader of the suite does. A name that
// is not a regular file (a folder, a FIFO, a device) counts as missing and
// is never opened, so nothing waits on it. A write in place that a crash
// broke off is put right first, from the copy it kept. The program
// remembers what it found, so that its next save can tell whether another
// program has changed the file since.
Loaded load_file(const std::string& name);

// Reads a file that is no program's data (the window's settings, the
// desktop's own files) as load_file reads one, only when it is a regular
// file, with none of the care for saves broken off.
Loaded read_regular_file(const std::string& path);

// --- Saving -------------------------------------------------------------------

// What a save came to: true when made; else the old file is whole and
// `failure` says why, as a user reads it ("cannot save NAME: REASON",
// "cannot save NAME safely: its folder cannot be written").
struct Saved {
    std::string failure;
    explicit operator bool() const { return failure.empty(); }
};
Saved replace_file(const std::string& name, std::string_view contents);

// "" when a save may go to `name`: nothing is there, or a regular file once
// its links are followed; else what stands there, in words ("NAME is a
// FIFO, not a file", or a folder, a device, a socket). Every saver refuses
// such a target without opening it, so nothing waits on it.
std::string not_a_file(const std::string& name);

// replace_file for a program's own save. A file that another program
// changed since this one loaded or saved it is first kept beside it as
// "NAME~", which standard error tells; the save then goes on (the last
// save wins, as it always did). A failure is told on standard error too,
// "PROGRAM: " and the failure, since on the screen the programs only beep.
// Each save is told in the window's title too (notices.h): "saved NAME",
// the kept copy, or why it failed.
bool save_file(const std::string& name, std::string_view contents);
// The "NAME~" in which the last save_file or save_files kept another
// program's version, "" when it kept none: for a program's own message.
const std::string& last_kept();

// save_file of files that belong together: all are written beside their
// old ones before any is put in place, and when one cannot be put in place
// those already in place get their old contents back, so a failure leaves
// the old set. While files of one folder are put in place a synced record
// beside the first, "NAME.pair.WRITER", says the set is being saved: should the
// writer die, the next load of any of them completes the set when every
// new file is whole and puts the old set back otherwise. Their readers and
// writers hold the folder's lock (FolderLock) around each load and save.
struct Contents {
    std::string name;
    std::string_view bytes;
};
bool save_files(std::initializer_list<Contents> files);

// The name parts of the files a save makes beside "NAME": the new contents
// in "NAME.saving.WRITER.XXXXXX" until they are renamed over it, the old
// ones in "NAME.kept.WRITER" while it is written in place, the set's
// record in "NAME.pair.WRITER" (WRITER names the saving program, see
// files/writer.cpp). Those of a writer that is gone are put away by the next load
// or save of the same file: a temporary file removed, a kept copy written
// back first when the file is still as the broken-off write left it.
inline constexpr std::string_view saving_mark = ".saving.";
inline constexpr std::string_view kept_mark = ".kept.";
inline constexpr std::string_view pair_mark = ".pair.";

// Holds the folder of `name` locked against other holders until it is
// destroyed, so a read, merge and save of files shared by several running
// programs is done by one of them at a time. Without a lock to be had (a
// folder that cannot be opened, or one another process keeps locked for
// two seconds) it holds nothing and the save goes on. One that has to wait
// for another holder says so on standard error first. A process takes it
// once: a second lock of the same folder would wait out the two seconds.
class FolderLock {
public:
    explicit FolderLock(const std::string& name);
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    UniqueFd folder_;
};

// --- A seam for tests ---------------------------------------------------------

// Every step of a save that can fail on a real disk first asks the fault
// hook, which answers 0 to go on or an errno to fail the step with; a hook
// that ends the process there shows what a crash at that point leaves.
// Without a hook, the environment variable VK_SAVE_FAULT=N:ENOSPC (or EIO,
// or kill) does it at the process's Nth step and says so on standard
// error, for tests that run a whole program.
enum class SaveStep { write, sync, rename, truncate };
using SaveFault = std::function<int(SaveStep)>;
void set_save_fault(SaveFault hook);  // an empty hook: no faults
const char* step_name(SaveStep step);

}  // namespace vk
