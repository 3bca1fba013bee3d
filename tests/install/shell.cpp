/*
 * Runs shell commands and hands back their exit status and both output streams, which are caught
 * in files of a scratch folder made for each call. The install goes through the same function.
 */
#include "tests/install/shell.h"

#include <sys/wait.h>

#include <cstdlib>

#include "tests/support/files.h"

namespace vk_install_test {

namespace fs = std::filesystem;

Ran sh(const std::string& command, const fs::path& dir) {
    const vk_test::ScratchDir io;
    const fs::path out = io.path() / "out", err = io.path() / "err";
    // The braces put a whole pipe or list under the redirections, and the && keeps it from running
    // elsewhere when the cd fails.
    const std::string line =
        "cd '" + dir.string() + "' && { " + command + "; } >'" + out.string() + "' 2>'" + err.string() + "'";
    const int rc = std::system(line.c_str());
    // system() returns a wait status that has to be decoded. The files are read into the result
    // before `io` goes out of scope.
    return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, vk_test::read_file(out), vk_test::read_file(err)};
}

bool install_build(const fs::path& root, const std::string& prefix, std::string& why) {
    const Ran r =
        sh("DESTDIR='" + root.string() + "' cmake --install '" VK_BUILD_DIR "' --prefix '" + prefix + "'", root);
    why = r.out + r.err;
    return r.status == 0;
}

}  // namespace vk_install_test
