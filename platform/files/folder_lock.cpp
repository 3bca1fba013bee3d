// The folder's lock, taken with flock on the folder itself: the kernel lets
// go of it when its holder ends, however it ends.
#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

#include "platform/files/parts.h"

namespace vk {

FolderLock::FolderLock(const std::string& name) {
    const std::optional<std::string> target = file_parts::link_target(name);
    folder_ = UniqueFd(open(file_parts::opened_folder(file_parts::folder_of(target ? *target : name)).c_str(),
                            O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder_) return;
    while (flock(folder_.get(), LOCK_EX) != 0 && errno == EINTR) {}
}

}  // namespace vk
