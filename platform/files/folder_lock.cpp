// The folder's lock, taken with flock on the folder itself: the kernel lets
// go of it when its holder ends, however it ends.
#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <cstdio>

#include "platform/files/parts.h"
#include "platform/process.h"

namespace vk {

FolderLock::FolderLock(const std::string& name) {
    const std::optional<std::string> target = file_parts::link_target(name);
    folder_ = UniqueFd(open(file_parts::opened_folder(file_parts::folder_of(target ? *target : name)).c_str(),
                            O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder_) return;
    if (flock(folder_.get(), LOCK_EX | LOCK_NB) == 0) return;
    // Said when it waits, so a user (and a test) sees why a save stands still.
    if (errno == EWOULDBLOCK)
        std::fprintf(stderr, "%s: %s waits for another program to let go of its folder\n", program_name().c_str(),
                     name.c_str());
    while (flock(folder_.get(), LOCK_EX) != 0 && errno == EINTR) {}
}

}  // namespace vk
