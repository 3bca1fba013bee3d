// Processes in the browser: there is one, the page's, whose name is the
// program running on it now, and whose programs live in the module.
#include <sys/stat.h>
#include <unistd.h>

#include "platform/process.h"
#include "platform/web/programs.h"

namespace vk {
namespace {

// The page's process starts with the file mode mask a desktop session
// gives, 022: emscripten's own, 0777, leaves a new file no permission at
// all, and the module's files would not open again.
const mode_t session_umask = umask(022);

}  // namespace

std::string program_name() { return web::running_program(); }

std::string program_dir() { return "/"; }

std::string helper_path(const std::string& name) { return "/" + name; }

bool running(int pid) { return pid == getpid(); }

}  // namespace vk
