// Processes in the browser: there is one, the page's, whose name is the
// program running on it now, and whose programs live in the module.
#include <unistd.h>

#include "platform/process.h"
#include "platform/web/programs.h"

namespace vk {

std::string program_name() { return web::running_program(); }

std::string program_dir() { return "/"; }

std::string helper_path(const std::string& name) { return "/" + name; }

bool running(int pid) { return pid == getpid(); }

}  // namespace vk
