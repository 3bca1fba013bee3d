// What this program last read or wrote at each file, so that its next
// save can tell whether another program has changed the file since.
#include <filesystem>
#include <map>

#include "platform/files/parts.h"

namespace vk::file_parts {
namespace {

struct Seen {
    bool found;
    std::size_t size;
    uint64_t hash;
};

std::map<std::string, Seen>& seen_files() {
    static std::map<std::string, Seen> seen;
    return seen;
}

std::string key_of(const std::string& target) {
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::absolute(target, ec);
    return ec ? target : p.lexically_normal().string();
}

Seen seen_as(bool found, std::string_view bytes) { return {found, bytes.size(), found ? content_hash(bytes) : 0}; }

}  // namespace

// FNV-1a: a kept copy made by one build is read by the next.
uint64_t content_hash(std::string_view bytes) {
    uint64_t h = 0xcbf29ce484222325u;
    for (const char c : bytes) {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3u;
    }
    return h;
}

void remember(const std::string& target, bool found, std::string_view bytes) {
    seen_files()[key_of(target)] = seen_as(found, bytes);
}

bool changed_since_seen(const std::string& target, const Loaded& now) {
    const auto seen = seen_files().find(key_of(target));
    if (seen == seen_files().end() || !now.found) return false;
    const Seen s = seen_as(true, now.bytes);
    return !seen->second.found || s.size != seen->second.size || s.hash != seen->second.hash;
}

}  // namespace vk::file_parts
