// Screenshots: the screen as the window shows it, written as PNG.
#pragma once

#include <string>

#include "platform/device.h"

namespace vk {

// Throws std::runtime_error when the file cannot be written.
void write_png(const Device& d, const std::string& file);

}  // namespace vk
