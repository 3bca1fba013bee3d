// Who saves: the files a save leaves beside its file for a while carry the
// writer's tag in their names, so that they are unique among the running
// programs and the next load can tell whether their writer is gone. Here a
// writer is a process and its tag the process id; a build without process
// ids gives its own tags here.
#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <string>

#include "platform/files/parts.h"

namespace vk::file_parts {

std::string writer_tag() { return std::to_string(getpid()); }

std::size_t tag_length(std::string_view rest) {
    std::size_t digits = 0;
    while (digits < rest.size() && std::isdigit(static_cast<unsigned char>(rest[digits]))) ++digits;
    return digits <= 9 ? digits : 0;
}

bool writer_gone(std::string_view tag) {
    if (tag.empty() || tag_length(tag) != tag.size()) return false;
    const long pid = std::stol(std::string(tag));
    return pid != getpid() && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

}  // namespace vk::file_parts
