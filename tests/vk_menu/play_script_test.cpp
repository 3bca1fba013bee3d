// tools/play.sh, which `make play`, `make itemtab` and `make chartab` end in:
// it lays out the play folders without touching the user's files, starts the
// program in its folder, and says what to do when it cannot.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/files.h"

namespace fs = std::filesystem;

namespace {

// A checkout in miniature: the script, the default data and stand-in
// programs that write the folder they were started in.
struct Checkout {
    vk_test::ScratchDir scratch;
    fs::path top = scratch.path();

    Checkout() {
        fs::create_directories(top / "tools");
        fs::copy_file(VK_SOURCE_DIR "/tools/play.sh", top / "tools/play.sh");
        fs::create_directories(top / "build/data/rpg");
        fs::create_directories(top / "build/bin");
        vk_test::write_file(top / "build/data/veskchip.c16", "default chips");
        vk_test::write_file(top / "build/data/tokuten.dat", "default scores");
        vk_test::write_file(top / "build/data/rpg/chrpara.dat", "default cast");
        for (const char* program : {"vk_menu", "chartab"}) {
            const fs::path p = top / "build/bin" / program;
            vk_test::write_file(p, "#!/bin/sh\npwd > started_here\n");
            fs::permissions(p, fs::perms::owner_all);
        }
    }

    // The script's status; its standard error in `err`.
    int run(const std::string& args, const std::string& display, std::string& err) const {
        const std::string cmd = "env -u WAYLAND_DISPLAY DISPLAY=" + display + " " + (top / "tools/play.sh").string() +
                                " " + args + " 2>" + (top / "err").string();
        const int rc = std::system(cmd.c_str());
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

}  // namespace
