// The files the puzzle family's page takes as uploads, with their checks.
#pragma once

#include "web/driver.h"

namespace puzzle {

extern const vk::web::FileCheck file_checks[];
extern const std::size_t file_check_count;

}  // namespace puzzle
