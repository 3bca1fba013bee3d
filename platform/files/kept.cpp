// Kept copies: a file written in place (one with several names, or another
// owner's) has its old contents kept beside it, with the new ones, until
// the write is synced. Should the writer die first, the next load or save
// of the file puts the old contents back, but only while the file is still
// as the broken-off write left it: a file saved whole since, through
// another of its names, is never touched, and the stale copy goes. Here
// too the leftovers of gone writers are put away.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <vector>

#include "platform/files/parts.h"

namespace vk::file_parts {
namespace {

constexpr std::string_view kept_magic = "vk-kept ";

struct KeptRecord {
    std::string_view old_bytes, new_bytes;
};

// A record is read only whole: its sizes add up and its new contents have
// their hash.
std::optional<KeptRecord> read_kept(std::string_view bytes) {
    const std::size_t nl = bytes.find('\n');
    if (!bytes.starts_with(kept_magic) || nl == std::string_view::npos || nl > 80) return std::nullopt;
    const std::string head(bytes.substr(kept_magic.size(), nl - kept_magic.size()));
    unsigned long long old_size = 0, new_size = 0;
    uint64_t hash = 0;
    int used = 0;
    if (std::sscanf(head.c_str(), "%llu %llu %16" SCNx64 "%n", &old_size, &new_size, &hash, &used) != 3 ||
        static_cast<std::size_t>(used) != head.size())
        return std::nullopt;
    const std::string_view body = bytes.substr(nl + 1);
    if (old_size > body.size() || new_size != body.size() - old_size) return std::nullopt;
    const KeptRecord r{body.substr(0, old_size), body.substr(old_size)};
    if (content_hash(r.new_bytes) != hash) return std::nullopt;
    return r;
}

// A leftover's writer, when `rest` (what follows the mark) is "TAG", or
// with `with_tail` "TAG.XXXXXX" as mkostemp fills it; "" otherwise.
std::string_view writer_in(std::string_view rest, bool with_tail) {
    const std::size_t n = tag_length(rest);
    if (n == 0) return {};
    const std::string_view tail = rest.substr(n);
    const bool fits = with_tail ? tail.size() == 7 && tail[0] == '.' &&
                                      std::all_of(tail.begin() + 1, tail.end(),
                                                  [](char c) { return std::isalnum(static_cast<unsigned char>(c)); })
                                : tail.empty();
    return fits ? rest.substr(0, n) : std::string_view();
}

// The entries of `folder` named `base` (or `base~`), `mark`, then a gone
// writer's tag.
std::vector<std::string> left_by_gone(const std::string& folder, const std::string& base, std::string_view mark,
                                      bool with_tail) {
    std::vector<std::string> found;
    for (const std::string& name : entries_of(folder)) {
        const std::string_view entry(name);
        for (const std::string& of : {base, base + "~"}) {
            if (!entry.starts_with(of) || !entry.substr(of.size()).starts_with(mark)) continue;
            if (writer_gone(writer_in(entry.substr(of.size() + mark.size()), with_tail))) found.emplace_back(entry);
        }
    }
    return found;
}

}  // namespace

std::string kept_record(std::string_view old_bytes, std::string_view new_bytes) {
    char head[80];
    std::snprintf(head, sizeof head, "%s%zu %zu %016" PRIx64 "\n", kept_magic.data(), old_bytes.size(),
                  new_bytes.size(), content_hash(new_bytes));
    std::string r(head);
    r.append(old_bytes);
    r.append(new_bytes);
    return r;
}

// A write in place runs from the start: the file is a prefix of the new
// contents over the old tail, longer only by new bytes, and cut to length
// at the end. Putting the old contents back the same way leaves a prefix of
// the old over such a file.
Left as_left(std::string_view now, std::string_view old_bytes, std::string_view new_bytes) {
    if (now == new_bytes) return Left::new_whole;
    if (now == old_bytes) return Left::old_whole;
    std::size_t at = 0;
    while (at < now.size() && at < old_bytes.size() && now[at] == old_bytes[at]) ++at;
    while (at < now.size() && at < new_bytes.size() && now[at] == new_bytes[at]) ++at;
    if (now.size() > old_bytes.size()) return at == now.size() ? Left::broken_off : Left::other;
    if (now.size() < old_bytes.size()) return Left::other;
    return now.substr(at) == old_bytes.substr(at) ? Left::broken_off : Left::other;
}

void settle_kept(const std::string& folder, const std::string& base) {
    for (const std::string& entry : left_by_gone(folder, base, kept_mark, false)) {
        const std::string copy = folder + entry;
        const std::string file = folder + entry.substr(0, entry.rfind(kept_mark));
        const Loaded kept = read_regular(copy);
        const std::optional<KeptRecord> r = kept.found ? read_kept(kept.bytes) : std::nullopt;
        if (!r) continue;  // not a record this build can read: left for the user
        const Loaded now = read_regular(file);
        if (!now.found && !now.missing) continue;
        const bool back = now.found && as_left(now.bytes, r->old_bytes, r->new_bytes) == Left::broken_off;
        // Should putting it back fail, the copy stays for the next load.
        if (back && !write_in_place(file, r->old_bytes)) continue;
        unlink(copy.c_str());
        sync_folder(folder);
    }
}

void tidy(const std::string& folder, const std::string& base) {
    settle_sets(folder, base);
    settle_kept(folder, base);
    for (const std::string& entry : left_by_gone(folder, base, saving_mark, true)) unlink((folder + entry).c_str());
}

}  // namespace vk::file_parts
