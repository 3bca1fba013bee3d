// This program's name and the folder it lives in, where the programs it
// starts are found.
#pragma once

#include <string>

namespace vk {

std::string program_name();  // the running executable's file name
std::string program_dir();   // the folder it lives in

}  // namespace vk
