// The one opener of the programs' data files: what a gone writer left is
// put right first, then the file is read only when it is a regular file,
// and what was found is remembered for the next save. Where the files are
// kept beyond the folder (the browser), it is read in its storage's turn.
#include <cerrno>
#include <cstring>

#include "platform/files/parts.h"
#include "platform/storage.h"

namespace vk {

Loaded load_file(const std::string& name) {
    using namespace file_parts;
    const StorageTurn turn({name});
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

}  // namespace vk
