// tools/play.sh, which `make play`, `make itemtab` and `make chartab` end in:
// it lays out the play folders without touching the user's files, starts the
// program in its folder, and says what to do when it cannot. And
// tools/build_progress.sh, with which they build: the build's percentage on
// one line, the whole output in build/play.log, and its end with the log's
// name when the build fails (the build a stand-in cmake that prints what a
// build prints).
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/files.h"

namespace fs = std::filesystem;

namespace {

// A checkout in miniature: the scripts, the default data, the real
// vkdatagen that lays out the play folders, stand-in programs that write
// the folder they were started in, and a stand-in cmake.
struct Checkout {
    vk_test::ScratchDir scratch;
    fs::path top = scratch.path();

    Checkout() {
        fs::create_directories(top / "tools");
        for (const char* script : {"play.sh", "build_progress.sh"})
            fs::copy_file(fs::path(VK_SOURCE_DIR "/tools") / script, top / "tools" / script);
        fs::create_directories(top / "build/data/rpg");
        fs::create_directories(top / "build/bin");
        vk_test::write_file(top / "build/data/veskchip.c16", "default chips");
        vk_test::write_file(top / "build/data/tokuten.dat", "default scores");
        vk_test::write_file(top / "build/data/rpg/chrpara.dat", "default cast");
        fs::copy_file(VK_BIN_DIR "/vkdatagen", top / "build/bin/vkdatagen");
        for (const char* program : {"vk_menu", "chartab"}) {
            const fs::path p = top / "build/bin" / program;
            vk_test::write_file(p, "#!/bin/sh\npwd > started_here\n");
            fs::permissions(p, fs::perms::owner_all);
        }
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

    // The script's status; its standard error in `err`.
    int run(const std::string& args, const std::string& display, std::string& err) const {
        const std::string cmd = "env -u WAYLAND_DISPLAY DISPLAY=" + display + " " + (top / "tools/play.sh").string() +
                                " " + args + " 2>" + (top / "err").string();
        const int rc = std::system(cmd.c_str());
        err = vk_test::read_file(top / "err");
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    }

    // build_progress.sh's status, what it printed and its standard error; on a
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

TEST(PlayScript, LaysOutBothFoldersKeepingTheUsersFilesAndStartsEachProgramInItsOwn) {
    const Checkout c;
    fs::create_directories(c.top / "play");  // a play folder from before the RPG family
    vk_test::write_file(c.top / "play/tokuten.dat", "my scores");
    std::string err;

    ASSERT_EQ(c.run("", ":0", err), 0) << err;
    EXPECT_EQ(vk_test::read_file(c.top / "play/tokuten.dat"), "my scores");
    EXPECT_EQ(vk_test::read_file(c.top / "play/veskchip.c16"), "default chips");
    EXPECT_EQ(vk_test::read_file(c.top / "play/rpg/chrpara.dat"), "default cast");
    EXPECT_EQ(vk_test::read_file(c.top / "play/started_here"), fs::canonical(c.top / "play").string() + "\n");

    vk_test::write_file(c.top / "play/rpg/chrpara.dat", "my cast");
    ASSERT_EQ(c.run("rpg chartab", ":0", err), 0) << err;
    EXPECT_EQ(vk_test::read_file(c.top / "play/rpg/chrpara.dat"), "my cast");
    EXPECT_EQ(vk_test::read_file(c.top / "play/rpg/started_here"), fs::canonical(c.top / "play/rpg").string() + "\n");
}

TEST(PlayScript, WithoutADisplayOrAProgramItSaysWhatToDo) {
    const Checkout c;
    struct Case {
        const char* args;
        const char* display;
        const char* message;
    } cases[] = {
        {"", "", "xvfb-run -s '-screen 0 1600x1000x24' make play"},
        {"rpg chartab", "", "xvfb-run -s '-screen 0 1600x1000x24' make chartab"},
        {"rpg itemtab", ":0", "The program itemtab is not built yet."},
    };
    for (const Case& k : cases) {
        std::string err;
        EXPECT_EQ(c.run(k.args, k.display, err), 1) << k.args;
        EXPECT_NE(err.find(k.message), std::string::npos) << k.args << ": " << err;
    }
    EXPECT_FALSE(fs::exists(c.top / "play/started_here"));
    EXPECT_FALSE(fs::exists(c.top / "play/rpg/started_here"));
}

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
