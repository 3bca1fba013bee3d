// A saver tried under every fault the disk can give it: each write, sync,
// rename and cut it makes fails in turn with ENOSPC and with EIO, and the
// saver is killed at each of them. After every try each file must be
// either its whole old contents or its whole new ones (as the next load
// reads it), and after a save without faults the folder must hold nothing
// but the files, new. A file with another name in another folder must
// also keep, after every try, what a whole save through that name wrote.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vk_test {

struct SavedFile {
    std::string name;  // in the current folder
    std::string old_bytes, new_bytes;
    std::string other_name = {};  // a hard link to it in a folder below, or none
};

// `save` writes `files` from what the program holds; before each try the
// old files are put in place and loaded, as the program would have loaded
// them. With `together`, a save that fails or is killed leaves all the
// files old or all new once one of them is loaded. `others` are files of
// the folder to leave alone.
::testing::AssertionResult holds_under_faults(const std::vector<SavedFile>& files, const std::function<void()>& save,
                                              bool together = false, const std::vector<std::string>& others = {});

// The same for a whole program, run by `command` (through the shell, in
// the current folder) once for each step its saves take, with
// VK_SAVE_FAULT naming the step and the fault; then once without, which
// must write every file new and leave nothing else.
::testing::AssertionResult program_holds_under_faults(const std::vector<SavedFile>& files, const std::string& command,
                                                      const std::vector<std::string>& others = {});

}  // namespace vk_test
