// Files saved as one (the item pair): every new file is written and synced
// beside its old one, then a synced record beside the first says the set is
// being put in place, and it goes once all are. The record holds the old
// contents and the new ones' sizes and hashes, so that should the writer
// die in between, the next load of any file of the set completes it when
// every new file is whole (in place, or still waiting beside it) and puts
// the old set back otherwise: never some files new and some old.
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/files/parts.h"
#include "platform/notices.h"
#include "platform/process.h"
#include "platform/storage.h"

namespace vk {
namespace file_parts {
namespace {

constexpr std::string_view pair_magic = "vk-pair\n";

// A field of the record: its length on a line, then its bytes.
void put(std::string& r, std::string_view field) {
    r += std::to_string(field.size());
    r += '\n';
    r.append(field);
}

std::optional<std::string_view> take(std::string_view& rest) {
    const std::size_t nl = rest.find('\n');
    if (nl == std::string_view::npos || nl == 0 || nl > 12) return std::nullopt;
    std::size_t n = 0;
    for (const char c : rest.substr(0, nl)) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + static_cast<std::size_t>(c - '0');
    }
    if (rest.size() - nl - 1 < n) return std::nullopt;
    const std::string_view field = rest.substr(nl + 1, n);
    rest.remove_prefix(nl + 1 + n);
    return field;
}

std::string hex(uint64_t h) {
    char s[17];
    std::snprintf(s, sizeof s, "%016" PRIx64, h);
    return s;
}

// One file of a set, as the record keeps it.
struct Member {
    std::string name;     // in the record's folder
    std::string waiting;  // the synced file of its new contents beside it, "" when written in place
    bool old_found = false;
    std::string old_bytes;
    std::size_t new_size = 0;
    std::string new_hash;
};

// The record names only files beside it, by their names in the folder, so
// that whatever a record holds, settling it touches nothing else.
bool plain_name(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

std::string set_record(const std::vector<Member>& members) {
    std::string r(pair_magic);
    put(r, std::to_string(members.size()));
    for (const Member& m : members) {
        put(r, m.name);
        put(r, m.waiting);
        put(r, m.old_found ? "1" : "0");
        put(r, m.old_bytes);
        put(r, std::to_string(m.new_size));
        put(r, m.new_hash);
    }
    put(r, hex(content_hash(r)));
    return r;
}

// A record of the writer `tag`; its waiting files are that writer's.
std::optional<std::vector<Member>> read_set(std::string_view bytes, std::string_view tag) {
    if (!bytes.starts_with(pair_magic)) return std::nullopt;
    std::string_view rest = bytes.substr(pair_magic.size());
    const std::optional<std::string_view> count = take(rest);
    if (!count || count->empty() || count->size() > 2 ||
        count->find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    std::vector<Member> members(static_cast<std::size_t>(std::stoi(std::string(*count))));
    for (Member& m : members) {
        std::optional<std::string_view> f[6];
        for (auto& field : f) field = take(rest);
        for (const auto& field : f)
            if (!field) return std::nullopt;
        if (f[4]->empty() || f[4]->size() > 12 || f[4]->find_first_not_of("0123456789") != std::string_view::npos)
            return std::nullopt;
        m = {std::string(*f[0]),
             std::string(*f[1]),
             *f[2] == "1",
             std::string(*f[3]),
             static_cast<std::size_t>(std::stoull(std::string(*f[4]))),
             std::string(*f[5])};
        const std::string own = m.name + std::string(saving_mark) + std::string(tag) + ".";
        if (!plain_name(m.name) || (!m.waiting.empty() && (!plain_name(m.waiting) || !m.waiting.starts_with(own))))
            return std::nullopt;
    }
    const std::size_t body = bytes.size() - rest.size();
    const std::optional<std::string_view> hash = take(rest);
    if (!hash || !rest.empty() || *hash != hex(content_hash(bytes.substr(0, body)))) return std::nullopt;
    return members;
}

bool holds_new(const Loaded& l, const Member& m) {
    return l.found && l.bytes.size() == m.new_size && hex(content_hash(l.bytes)) == m.new_hash;
}

enum class Now { old_set, new_set, saved_since };

Now now_of(const Loaded& l, const Member& m) {
    if (holds_new(l, m)) return Now::new_set;
    if (m.old_found ? l.found && l.bytes == m.old_bytes : l.missing) return Now::old_set;
    return Now::saved_since;
}

// Settles one record of a gone writer; false leaves it for the next load.
// A file saved whole since, through another of its names, is left as it is.
bool settle(const std::string& folder, const std::vector<Member>& members) {
    for (const Member& m : members) settle_kept(folder, m.name);
    std::vector<Now> now;
    bool complete = true;
    for (const Member& m : members) {
        now.push_back(now_of(read_regular(folder + m.name), m));
        complete = complete && (now.back() != Now::old_set ||
                                (!m.waiting.empty() && holds_new(read_regular(folder + m.waiting), m)));
    }
    for (std::size_t i = 0; i < members.size(); ++i) {
        const Member& m = members[i];
        const std::string path = folder + m.name;
        bool ok = true;
        if (complete && now[i] == Now::old_set) {
            ok = rename_file(folder + m.waiting, path) && sync_folder(folder);
        } else if (!complete && now[i] == Now::new_set) {
            ok = m.old_found ? static_cast<bool>(replace_target(path, path, m.old_bytes, false))
                             : unlink(path.c_str()) == 0 && sync_folder(folder);
        }
        if (!ok) return false;
    }
    return true;
}

// The "NAME~" the last save kept another program's version in (last_kept).
std::string& kept_by_last_save() {
    static std::string kept;
    return kept;
}

}  // namespace

void settle_sets(const std::string& folder, const std::string& base) {
    for (const std::string& entry : entries_of(folder)) {
        const std::size_t mark = entry.rfind(pair_mark);
        if (mark == std::string::npos) continue;
        const std::string_view tag = std::string_view(entry).substr(mark + pair_mark.size());
        if (!writer_gone(tag)) continue;
        const Loaded record = read_regular(folder + entry);
        const std::optional<std::vector<Member>> members = record.found ? read_set(record.bytes, tag) : std::nullopt;
        if (!members) continue;  // not a record this build can read: left for the user
        bool named = false;
        for (const Member& m : *members) named = named || m.name == base;
        if (!named || !settle(folder, *members)) continue;
        unlink((folder + entry).c_str());
        sync_folder(folder);
    }
}

}  // namespace file_parts

bool save_files(std::initializer_list<Contents> files) {
    using namespace file_parts;
    kept_by_last_save().clear();
    struct Job {
        const Contents& file;
        std::string target;
        Loaded before;  // what was there, to put back
        std::unique_ptr<Replacement> replacement;
    };
    std::vector<std::string> names;  // those to keep in storage: the files, and the versions kept aside
    for (const Contents& f : files) names.push_back(f.name);
    const StorageTurn turn(names);
    std::vector<Job> jobs;
    for (const Contents& f : files) {
        const std::optional<std::string> target = link_target(f.name);
        if (!target) {
            tell_not_saved(f.name, "cannot save " + f.name + ": " + std::strerror(errno));
            return false;
        }
        jobs.push_back({f, *target, read_regular(*target), nullptr});
    }
    for (Job& j : jobs) {
        j.replacement = std::make_unique<Replacement>(j.file.name, j.target);
        if (!j.replacement->prepare(j.file.bytes)) {
            tell_not_saved(j.file.name, j.replacement->failure());
            return false;
        }
    }
    // Another program's work on a file since this one saw it is kept before
    // any file is put in place (after the new ones are ready, so that a
    // save that cannot be made says why, not that NAME~ cannot).
    for (const Job& j : jobs) {
        if (!changed_since_seen(j.target, j.before)) continue;
        const std::string aside = j.target + "~";
        if (const Saved s = replace_file(aside, j.before.bytes); !s) {
            tell_not_saved(aside, s.failure);
            return false;
        }
        names.push_back(aside);
        std::fprintf(stderr,
                     "%s: %s was changed by another program since this one read or saved it; that version is kept "
                     "as %s\n",
                     program_name().c_str(), j.file.name.c_str(), aside.c_str());
        notice_kept(j.file.name, aside);
        kept_by_last_save() = aside;
    }
    // Files of one folder only: the record names them by their names there.
    std::string record;
    const std::string folder = folder_of(jobs[0].target);
    bool one_folder = true;
    for (const Job& j : jobs) one_folder = one_folder && folder_of(j.target) == folder;
    if (jobs.size() > 1 && one_folder) {
        const auto in_folder = [&](const std::string& path) {
            return path.empty() ? path : path.substr(folder.size());
        };
        std::vector<Member> members;
        members.reserve(jobs.size());
        for (const Job& j : jobs)
            members.push_back({in_folder(j.target), in_folder(j.replacement->waiting()), j.before.found, j.before.bytes,
                               j.file.bytes.size(), hex(content_hash(j.file.bytes))});
        record = jobs[0].target + std::string(pair_mark) + writer_tag();
        if (!write_whole(jobs[0].target, record, set_record(members), 0600)) {
            tell_not_saved(jobs[0].file.name, "cannot save " + jobs[0].file.name + ": " + std::strerror(errno));
            return false;
        }
    }
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        if (jobs[i].replacement->commit()) continue;
        // Those put in place get their old contents back, and so does this
        // one, which a failed folder sync leaves in place; the record goes
        // once they are back, else it stays for the next load.
        bool back = true;
        for (std::size_t k = 0; k <= i; ++k) {
            if (jobs[k].before.found) back = replace_file(jobs[k].target, jobs[k].before.bytes) && back;
            else if (unlink(jobs[k].target.c_str()) == 0) back = sync_folder(folder_of(jobs[k].target)) && back;
        }
        if (back && !record.empty() && unlink(record.c_str()) == 0) sync_folder(folder_of(record));
        tell_not_saved(jobs[i].file.name, jobs[i].replacement->failure());
        return false;
    }
    if (!record.empty() && unlink(record.c_str()) == 0) sync_folder(folder_of(record));
    if (!keep_saved(names)) {
        tell_not_saved(jobs[0].file.name, "cannot save " + jobs[0].file.name + ": " + std::strerror(errno));
        return false;
    }
    std::string saved;
    for (const Job& j : jobs) {
        remember(j.target, true, j.file.bytes);
        saved += (saved.empty() ? "" : " and ") + j.file.name;
    }
    notice_saved(saved);
    return true;
}

const std::string& last_kept() { return file_parts::kept_by_last_save(); }

}  // namespace vk
