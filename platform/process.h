// This program's name and the folder it lives in, where the programs it
// starts are found; whether another process still runs.
#pragma once

#include <string>

namespace vk {

std::string program_name();  // the running executable's file name
std::string program_dir();   // the folder it lives in
// Whether process `pid` runs: a dead one that its parent has not yet
// waited for (a zombie) does not.
bool running(int pid);

// A program of the suite that nobody starts by hand (the window): beside
// this one in the build tree, in <prefix>/libexec/vesk/ once installed.
std::string helper_path(const std::string& name);

}  // namespace vk
