#include "process.h"

#include <unistd.h>

#include <climits>

namespace vk {
namespace {

std::string self_path() {
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string("./program");
}

}  // namespace

std::string program_name() {
    const std::string p = self_path();
    return p.substr(p.rfind('/') + 1);
}

std::string program_dir() {
    const std::string p = self_path();
    const std::size_t slash = p.rfind('/');
    return slash == 0 ? "/" : p.substr(0, slash);
}

std::string helper_path(const std::string& name) {
    const std::string beside = program_dir() + "/" + name;
    if (access(beside.c_str(), X_OK) == 0) return beside;
    return program_dir() + "/../libexec/vesk/" + name;
}

}  // namespace vk
