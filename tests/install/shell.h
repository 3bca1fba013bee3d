// Commands run through the shell as a person types them, with their status
// and what they printed; and the build installed as `make install` does it.
#pragma once

#include <filesystem>
#include <string>

namespace vk_install_test {

struct Ran {
    int status = -1;  // the exit status, or -1 when killed
    std::string out, err;
};

// Runs `command` with /bin/sh in `dir`.
Ran sh(const std::string& command, const std::filesystem::path& dir);

// Installs the build under `prefix` in DESTDIR `root`, as make install does;
// false with the output of the install in `why`.
bool install_build(const std::filesystem::path& root, const std::string& prefix, std::string& why);

}  // namespace vk_install_test
