// The folder's lock, taken with flock on the folder itself: the kernel lets
// go of it when its holder ends, however it ends.
#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "platform/files/parts.h"
#include "platform/process.h"

namespace vk {
namespace {
constexpr time_t folder_lock_wait_s = 2;  // the longest it waits for another holder
}  // namespace

FolderLock::FolderLock(const std::string& name) {
    const std::optional<std::string> target = file_parts::link_target(name);
    folder_ = UniqueFd(open(file_parts::opened_folder(file_parts::folder_of(target ? *target : name)).c_str(),
                            O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder_) return;
    // flock has no timed form: it is tried again to a deadline. The suite's
    // programs hold the lock for the moments a load or a save takes; a
    // process that keeps it longer is not waited for, and the work goes on
    // without it, as where no lock is to be had.
    timespec start, now;
    clock_gettime(CLOCK_MONOTONIC, &start);
    bool told = false;
    while (flock(folder_.get(), LOCK_EX | LOCK_NB) != 0) {
        const int why = errno;
        if (why == EINTR) continue;
        clock_gettime(CLOCK_MONOTONIC, &now);
        const long waited_ms = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1'000'000;
        if (why != EWOULDBLOCK || waited_ms >= folder_lock_wait_s * 1000) {
            std::fprintf(stderr, "%s: the folder of %s stays locked by another process; going on without its lock\n",
                         program_name().c_str(), name.c_str());
            folder_ = UniqueFd();
            return;
        }
        // Said once it waits, so a user (and a test) sees why a save stands still.
        if (!told)
            std::fprintf(stderr, "%s: %s waits for another program to let go of its folder\n", program_name().c_str(),
                         name.c_str());
        told = true;
        const timespec again{0, 5'000'000};
        nanosleep(&again, nullptr);
    }
}

}  // namespace vk
