/*
 * Enters a newly made temporary folder and, on destruction, goes back and deletes it.
 */
#include "tools/vkchip/scratch.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "tools/vkchip/chips.h"

namespace vkchip {

namespace fs = std::filesystem;

Scratch::Scratch() : home_(fs::current_path()) {
    std::string templ = (fs::temp_directory_path() / "vkchip.XXXXXX").string();
    if (mkdtemp(templ.data()) == nullptr) throw Error(std::string("no scratch folder: ") + std::strerror(errno));
    dir_ = templ;
    fs::current_path(dir_);
}

Scratch::~Scratch() {
    std::error_code ec;
    // Leave first, so the folder being deleted is not the current one; failures go to ec, not out
    // of the destructor.
    fs::current_path(home_, ec);
    fs::remove_all(dir_, ec);
}

}  // namespace vkchip
