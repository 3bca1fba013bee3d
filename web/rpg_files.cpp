// The RPG family's files as the page takes them in an upload: the chip
// sheet and its palette, each refused when its loader would not take it whole.
#include "web/rpg_files.h"

#include <string>

#include "rpgkit/chips.h"
#include "web/loader_checks.h"

namespace rpg {

const vk::web::FileCheck file_checks[] = {
    {"palett.plt", [](const std::string& f) { return vk::web::palette(f, "palett.plt"); }},
    {"c_chip.c16", [](const std::string& f) { return vk::web::bank(f, "c_chip.c16", rpgkit::chip_count); }},
};
const std::size_t file_check_count = std::size(file_checks);

}  // namespace rpg
