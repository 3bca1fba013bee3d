// This program's name and folder, and starting child programs.
#pragma once

#include <string>

namespace vk {

std::string program_name();  // the running executable's file name
std::string program_dir();   // the folder it lives in

}  // namespace vk
