// The files the RPG family's page takes as uploads, with their checks.
#pragma once

#include "web/driver.h"

namespace rpg {

extern const vk::web::FileCheck file_checks[];
extern const std::size_t file_check_count;

}  // namespace rpg
