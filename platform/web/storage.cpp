// The browser's storage of the player's files: the page's IndexedDB (the
// page's script, vkStorage*), under a lock across its tabs (Web Locks).
#include "platform/storage.h"

#include <emscripten.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/web/storage.h"

namespace vk {
namespace {

EM_ASYNC_JS(void, storage_turn, (const char* names), { await Module["vkStorageTurn"](UTF8ToString(names)); });
EM_JS(void, storage_done, (), { Module["vkStorageDone"](); });
EM_ASYNC_JS(int, storage_keep, (const char* names),
            { return (await Module["vkStorageKeep"](UTF8ToString(names))) ? 1 : 0; });

std::string lines(const std::vector<std::string>& names) {
    std::string s;
    for (const std::string& n : names) s += n + "\n";
    return s;
}

// A program runs one load or save at a time; a turn inside another (a
// save's load of its own files) is the same turn.
int depth = 0;
bool turn_taken = false;
std::string kept_folder;

// Whether the program works in the kept folder now.
bool in_kept_folder() {
    char here[PATH_MAX];
    return !kept_folder.empty() && getcwd(here, sizeof here) && kept_folder == here;
}

}  // namespace

void web::keep_in_storage(const std::string& folder) { kept_folder = folder; }

StorageTurn::StorageTurn(const std::vector<std::string>& names) {
    if (depth++ > 0 || !in_kept_folder()) return;
    storage_turn(lines(names).c_str());
    turn_taken = true;
}

StorageTurn::~StorageTurn() {
    if (--depth > 0 || !turn_taken) return;
    turn_taken = false;
    storage_done();
}

bool keep_saved(const std::vector<std::string>& names) {
    if (!in_kept_folder() || storage_keep(lines(names).c_str())) return true;
    errno = EIO;
    return false;
}

}  // namespace vk
