// The checks both families' uploads share: a loader run in the folder the
// upload was put in, a palette, a chip bank. Each gives "" when the file
// is taken whole, else why not.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace vk::web {

// Runs `read` in `folder`, where the upload lies under its own name.
std::string in_folder(const std::string& folder, const std::function<std::string()>& read);

// All 16 colours, each component 0-15.
std::string palette(const std::string& folder, const char* file);

// Whole 16x16 image records, at most `most`, each one the programs can draw.
std::string bank(const std::string& folder, const char* file, std::size_t most);

}  // namespace vk::web
