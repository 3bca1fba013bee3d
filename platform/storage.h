// Where the player's files are kept beyond the working folder. On the
// desktop the folder is on disk and nothing more is needed. In the browser
// the folder is the page's memory, kept in the page's storage (IndexedDB):
// each load and save holds a lock across the page's tabs, a load first
// takes the stored version, and a save is done only once it is stored.
#pragma once

#include <string>
#include <vector>

namespace vk {

// Held around one load or save of `names`: the files are the stored ones
// while it is held, and no other tab loads or saves meanwhile.
class StorageTurn {
public:
    explicit StorageTurn(const std::vector<std::string>& names);
    ~StorageTurn();  // NOLINT(performance-trivially-destructible): the web side's ends the turn
    StorageTurn(const StorageTurn&) = delete;
    StorageTurn& operator=(const StorageTurn&) = delete;
};

// Keeps the files just put in place for good; false when the storage
// refused them (errno tells why).
bool keep_saved(const std::vector<std::string>& names);

}  // namespace vk
