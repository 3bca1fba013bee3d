// The desktop's storage is the folder itself: a save that was renamed into
// place and had its folder synced is kept, and the files' own rules and the
// folder lock keep programs apart.
#include "storage.h"

namespace vk {

StorageTurn::StorageTurn(const std::vector<std::string>&) {}
StorageTurn::~StorageTurn() = default;

bool keep_saved(const std::vector<std::string>&) { return true; }

}  // namespace vk
