// tools/build_progress.sh, with which `make play` builds: the build's
// percentage on one line, the whole output in build/play.log, and its end
// with the log's name when the build fails. The build is a stand-in cmake
// that prints what a build prints.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/files.h"

namespace fs = std::filesystem;

namespace {

struct Checkout {
    vk_test::ScratchDir scratch;
    fs::path top = scratch.path();

    Checkout() {
        fs::create_directories(top / "tools");
        fs::copy_file(VK_SOURCE_DIR "/tools/build_progress.sh", top / "tools/build_progress.sh");
        fs::create_directories(top / "stand-in");
        vk_test::write_file(top / "stand-in/cmake",
                            "#!/bin/sh\n"
                            "[ \"$1\" = --preset ] && { echo configured; exit 0; }\n"
                            "printf '[  5%%] Building CXX object a.o\\nsome compiler chatter\\n'\n"
                            "printf '[ 50%%] Building CXX object b.o\\n[ 40%%] Built target c\\n'\n"
                            "[ -n \"$FAIL\" ] && { echo 'b.cpp:1: error: it broke'; exit 2; }\n"
                            "printf '[100%%] Built target play_programs\\n'\n");
        fs::permissions(top / "stand-in/cmake", fs::perms::owner_all);
    }

    // The script's status, what it printed and its standard error; on a
    // terminal of its own (script(1)) when `terminal`.
    int build(bool fail, bool terminal, std::string& out, std::string& err) const {
        const std::string run = (top / "tools/build_progress.sh").string() + " 4 play_programs";
        const std::string cmd = "cd '" + top.string() + "' && PATH='" + (top / "stand-in").string() + ":'\"$PATH\" " +
                                (fail ? "FAIL=1 " : "") + (terminal ? "script -qec '" + run + "' /dev/null" : run) +
                                " >out 2>err";
        const int rc = std::system(cmd.c_str());
        out = vk_test::read_file(top / "out");
        err = vk_test::read_file(top / "err");
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    }
};

const std::string line = "Building the programs (log: build/play.log) ...";

TEST(PlayBuild, OnATerminalThePercentageUpdatesOnOneLineAndNeverGoesBack) {
    const Checkout c;
    std::string out, err;
    ASSERT_EQ(c.build(false, true, out, err), 0) << out << err;
    EXPECT_EQ(out, line + "\r" + line + "   5%\r" + line + "  50%\r" + line + " 100%\r" + line + " done\r\n") << out;
    const std::string log = vk_test::read_file(c.top / "build/play.log");
    EXPECT_NE(log.find("configured"), std::string::npos) << log;
    EXPECT_NE(log.find("some compiler chatter"), std::string::npos) << log;
}

TEST(PlayBuild, ElsewhereItSaysOnlyThatItIsDoneAndAFailureShowsTheLogsEnd) {
    const Checkout c;
    std::string out, err;
    ASSERT_EQ(c.build(false, false, out, err), 0) << out << err;
    EXPECT_EQ(out, line + " done\n");

    EXPECT_EQ(c.build(true, false, out, err), 1);
    EXPECT_NE(out.find("b.cpp:1: error: it broke"), std::string::npos) << out;
    EXPECT_EQ(err, "The build failed; the whole log is build/play.log.\n");
}

}  // namespace
