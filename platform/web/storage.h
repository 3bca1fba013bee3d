// The folder the page keeps in its storage: loads and saves of files there
// go through the storage (platform/storage.h); others, such as an upload
// being checked, are the module's memory alone.
#pragma once

#include <string>

namespace vk::web {

void keep_in_storage(const std::string& folder);

}  // namespace vk::web
