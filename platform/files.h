// Replacing a data file safely: the new contents go to a temporary file in
// the same folder, are flushed, then renamed over the old file, so a failed
// save never destroys the file it was to replace.
#pragma once

#include <string>
#include <string_view>

namespace vk {

// Returns false (the old file untouched) when any step fails.
bool replace_file(const std::string& name, std::string_view contents);

}  // namespace vk
