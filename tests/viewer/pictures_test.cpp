// Where F12 puts its screenshot, read from user-dirs.dirs as the shell
// would, and how the title spells the path.
#include "platform/viewer/pictures.h"

#include <stdlib.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/files.h"

namespace vk::viewer {
namespace {

// pictures_dir_in gets the file's text and the home as arguments, so these cases need no disk or
// environment. It only expands the value: "$HOME/" comes back as "/home/ann/", and turning down
// the home is left to pictures_folder.
TEST(PicturesFolder, UserDirsIsReadAsTheShellReadsIt) {
    struct Case {
        const char* file;
        const char* want;
    };
    const Case cases[] = {
        {"XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", "/home/ann/Pictures"},
        {"XDG_PICTURES_DIR=\"${HOME}/Bilder\"\n", "/home/ann/Bilder"},
        {"  XDG_PICTURES_DIR=\"/srv/shots\"  # shared\n", "/srv/shots"},
        {"XDG_PICTURES_DIR=\"$HOME/My \\\"Shots\\\"\"\n", "/home/ann/My \"Shots\""},
        {"XDG_PICTURES_DIR=\"$HOME/a\"\nXDG_PICTURES_DIR=\"$HOME/b\"\n", "/home/ann/b"},  // the last one counts
        {"# XDG_PICTURES_DIR=\"$HOME/no\"\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n", ""},
        {"XDG_PICTURES_DIR=\"$HOME/\"\n", "/home/ann/"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(pictures_dir_in(c.file, "/home/ann"), c.want) << c.file;
}

// Only an existing folder other than the home is taken; else "", the
// current folder. The file's line wins over the environment's.
TEST(PicturesFolder, OnlyAnExistingFolderOtherThanTheHomeIsTaken) {
    vk_test::ScratchDir home;
    std::filesystem::create_directories(home.path() / ".config");
    std::filesystem::create_directories(home.path() / "Pictures");
    std::filesystem::create_directories(home.path() / "Shots");
    // All three must be settled before the first call: a XDG_CONFIG_HOME inherited from the caller
    // would lead the lookup away from the .config made above.
    setenv("HOME", home.path().c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_PICTURES_DIR");
    // Pictures already exists here, so a folder's mere presence is not enough: something must name
    // it.
    EXPECT_EQ(pictures_folder(), "") << "no file: the home, as xdg-user-dir says";
    // This stays set through the cases below, so their "" also shows that a refused line does not
    // fall back to Shots.
    setenv("XDG_PICTURES_DIR", (home.path() / "Shots").c_str(), 1);
    EXPECT_EQ(pictures_folder(), (home.path() / "Shots").string()) << "from the environment";
    struct Case {
        const char* line;
        std::string want;
    };
    const Case cases[] = {
        {"XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", (home.path() / "Pictures").string()},
        {"XDG_PICTURES_DIR=\"$HOME/\"\n", ""},
        {"XDG_PICTURES_DIR=\"$HOME\"\n", ""},
        {"XDG_PICTURES_DIR=\"$HOME/Gone\"\n", ""},
    };
    for (const Case& c : cases) {
        // The file changes between calls, so an answer remembered from the first case would fail
        // the second.
        home.write(".config/user-dirs.dirs", c.line);
        EXPECT_EQ(pictures_folder(), c.want) << c.line;
    }
}

TEST(PicturesFolder, TheTitleShowsTheWholePathWithTheHomeAsTilde) {
    EXPECT_EQ(path_for_title("/home/ann/Pictures/vesk-1.png", "/home/ann"), "~/Pictures/vesk-1.png");
    EXPECT_EQ(path_for_title("/home/ann/Pictures/vesk-1.png", "/home/ann/"), "~/Pictures/vesk-1.png");
    // The home must match up to a slash; a bare prefix match would give "~e/vesk-1.png".
    EXPECT_EQ(path_for_title("/home/anne/vesk-1.png", "/home/ann"), "/home/anne/vesk-1.png") << "another home";
    // An empty home begins every path, yet must not put a tilde before this one.
    EXPECT_EQ(path_for_title("/srv/vesk-1.png", ""), "/srv/vesk-1.png");
    EXPECT_EQ(path_for_title("/vesk-1.png", "/"), "/vesk-1.png");
}

}  // namespace
}  // namespace vk::viewer
