// The suite's version, as every program and tool tells it on --version.
#include "platform/command_line.h"

namespace vk {

std::string version_line(const std::string& name) { return name + " (Vesk) " VK_VERSION; }

}  // namespace vk
