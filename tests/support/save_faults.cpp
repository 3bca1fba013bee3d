/*
 * Finds out how many steps a save takes, then repeats the save for each step and fault with the
 * old files put back first, and judges what a load reads afterwards. A save called in this process
 * gets its fault through vk::set_save_fault, with a kill dealt to a forked child. A program run by
 * a command gets it through VK_SAVE_FAULT, and its steps are not counted first but tried until no
 * run reports the step. Both ways end with a look for files left over.
 */
#include "tests/support/save_faults.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>

#include "platform/files.h"
#include "tests/support/files.h"

namespace vk_test {
namespace {

namespace fs = std::filesystem;

// The link is made anew each time because a try may have parted the two names. The old link goes
// first, since create_hard_link fails on a name that exists.
void put_old(const std::vector<SavedFile>& files) {
    for (const SavedFile& f : files) {
        write_file(f.name, f.old_bytes);
        if (!f.other_name.empty()) {
            fs::create_directories(fs::path(f.other_name).parent_path());
            fs::remove(f.other_name);
            fs::create_hard_link(f.name, f.other_name);
        }
        vk::load_file(f.name);  // as the program saw them
    }
}

// A whole save through the other name after a try must stand: the try's
// leftovers never put anything back over it.
::testing::AssertionResult other_name_stands(const SavedFile& f) {
    const std::string bytes = "saved whole through " + f.other_name;
    testing::internal::CaptureStderr();  // it may keep the try's file as NAME~
    const bool saved = vk::save_file(f.other_name, bytes);
    testing::internal::GetCapturedStderr();
    if (!saved) return ::testing::AssertionFailure() << "cannot save through " << f.other_name;
    // Loaded through the first name, so this also fails when the two names no longer lead to the
    // same file.
    const vk::Loaded now = vk::load_file(f.name);
    if (now.bytes != bytes)
        return ::testing::AssertionFailure() << "the load of " << f.name << " undid the save through " << f.other_name;
    return ::testing::AssertionSuccess();
}

// The steps one save takes.
int steps_of(const std::vector<SavedFile>& files, const std::function<void()>& save) {
    put_old(files);
    int steps = 0;
    // Answering 0 lets each step go on, so this save runs to its end and the old files must be put
    // back before a try.
    vk::set_save_fault([&](vk::SaveStep) {
        ++steps;
        return 0;
    });
    save();
    vk::set_save_fault({});
    return steps;
}

// The fault at step `at` (from 1): an errno, or 0 for a kill there.
void try_save(const std::function<void()>& save, int at, int error) {
    int step = 0;
    const vk::SaveFault fault = [&](vk::SaveStep) {
        // Just one step fails: with `at` 3 the first two calls answer 0, the third gives the errno
        // or kills, and later ones answer 0 again.
        if (++step != at) return 0;
        if (error == 0) std::raise(SIGKILL);
        return error;
    };
    if (error != 0) {
        vk::set_save_fault(fault);
        testing::internal::CaptureStderr();  // the saver says it cannot save
        save();
        testing::internal::GetCapturedStderr();
        vk::set_save_fault({});
        return;
    }
    // Emptying the buffers leaves the child no copy of pending output to write a second time.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        vk::set_save_fault(fault);
        save();
        // Reached when the save ends before step `at`; _exit skips the exit handlers the child
        // shares with the test process.
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
}

}  // namespace

::testing::AssertionResult holds_under_faults(const std::vector<SavedFile>& files, const std::function<void()>& save,
                                              bool together, const std::vector<std::string>& others) {
    const int steps = steps_of(files, save);
    if (steps == 0) return ::testing::AssertionFailure() << "the save took no step through the seam";
    std::set<std::string> wanted(others.begin(), others.end());
    for (const SavedFile& f : files) {
        wanted.insert(f.name);
        // The folder is listed one level deep, so a link is known by the first part of its path:
        // sub for sub/a.dat.
        if (!f.other_name.empty()) wanted.insert(fs::path(f.other_name).begin()->string());
    }
    for (int at = 1; at <= steps; ++at)
        for (const int error : {ENOSPC, EIO, 0}) {
            const std::string fault = std::string(error ? std::strerror(error) : "a kill") + " at step " +
                                      std::to_string(at) + " of " + std::to_string(steps);
            put_old(files);
            try_save(save, at, error);
            int old_ones = 0;
            for (const SavedFile& f : files) {
                const vk::Loaded now = vk::load_file(f.name);
                if (now.bytes != f.old_bytes && now.bytes != f.new_bytes)
                    return ::testing::AssertionFailure()
                           << fault << ": " << f.name << " is neither whole old nor whole new (" << now.bytes.size()
                           << " bytes)";
                old_ones += now.bytes == f.old_bytes && f.old_bytes != f.new_bytes;
            }
            // Of three files, none or three still old will pass; one or two is a mixed set.
            if (together && old_ones != 0 && old_ones != static_cast<int>(files.size()))
                return ::testing::AssertionFailure() << fault << ": the files are a mixed set";
            for (const SavedFile& f : files) {
                if (f.other_name.empty()) continue;
                // The try is made afresh for each linked file: the loads above may have cleared up
                // what it left, and the save through the other name must meet those leftovers.
                put_old(files);
                try_save(save, at, error);
                if (auto stands = other_name_stands(f); !stands) return stands << " (" << fault << ")";
            }
            put_old(files);
            save();
            // Read raw, not with load_file: the new bytes must stand in the file itself, without
            // help from a load.
            for (const SavedFile& f : files)
                if (read_file(f.name) != f.new_bytes)
                    return ::testing::AssertionFailure() << fault << ": the next save did not write " << f.name;
            for (const auto& e : fs::directory_iterator("."))
                if (!wanted.count(e.path().filename().string()))
                    return ::testing::AssertionFailure()
                           << fault << ": " << e.path().filename() << " is left after the next save";
        }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult program_holds_under_faults(const std::vector<SavedFile>& files, const std::string& command,
                                                      const std::vector<std::string>& others) {
    std::set<std::string> wanted(others.begin(), others.end());
    for (const SavedFile& f : files) wanted.insert(f.name);
    wanted.insert("told.txt");
    int steps = 0;
    for (int at = 1;; ++at) {
        bool reached = false;
        for (const char* fault : {"ENOSPC", "EIO", "kill"}) {
            for (const SavedFile& f : files) write_file(f.name, f.old_bytes);
            // The exit status is dropped, since a program may rightly fail under a fault. The
            // redirect empties told.txt for each run, so a report in it is this run's own.
            const std::string run = "VK_SAVE_FAULT=" + std::to_string(at) + ":" + fault + " " + command + " 2>told.txt";
            (void)!std::system(run.c_str());
            const std::string told = read_file("told.txt");
            // The blank after the number keeps step 1 from matching a report of step 12. Where the
            // step was not reached, no fault struck and there is nothing to judge.
            if (told.find("VK_SAVE_FAULT: step " + std::to_string(at) + " ") == std::string::npos) continue;
            reached = true;
            for (const SavedFile& f : files) {
                const vk::Loaded now = vk::load_file(f.name);
                if (now.bytes != f.old_bytes && now.bytes != f.new_bytes)
                    return ::testing::AssertionFailure()
                           << fault << " at step " << at << ": " << f.name << " is neither whole old nor whole new";
            }
        }
        if (!reached) break;
        steps = at;
    }
    if (steps == 0)
        return ::testing::AssertionFailure() << "no save of `" << command << "` took a step through the seam";
    for (const SavedFile& f : files) write_file(f.name, f.old_bytes);
    if (std::system((command + " 2>told.txt").c_str()) != 0)
        return ::testing::AssertionFailure() << "`" << command << "` fails without a fault";
    for (const SavedFile& f : files)
        if (read_file(f.name) != f.new_bytes) return ::testing::AssertionFailure() << f.name << " is not written new";
    for (const auto& e : fs::directory_iterator("."))
        if (!wanted.count(e.path().filename().string()))
            return ::testing::AssertionFailure() << e.path().filename() << " is left after " << steps << " steps";
    return ::testing::AssertionSuccess();
}

}  // namespace vk_test
