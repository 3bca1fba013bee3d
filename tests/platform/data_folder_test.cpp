// The user's data folder: where it is, and laying it out from the default
// data without ever replacing what is there. (The installed programs' use
// of it, from their menu entries, is tested in tests/install.)
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/data_folder.h"
#include "tests/support/files.h"

namespace {

namespace fs = std::filesystem;
using vk_test::read_file;
using vk_test::write_file;

// An absent value removes the variable, while an empty string sets it to empty; the cases below
// need both, since unset and empty are different inputs.
void set(const char* name, const std::optional<std::string>& value) {
    if (value) setenv(name, value->c_str(), 1);
    else unsetenv(name);
}

TEST(DataFolder, IsUnderXdgDataHomeWhenThatIsAbsoluteElseUnderTheHomeFolder) {
    // The home folder comes from the password database here, not from HOME, so it can serve as the
    // expected value when HOME is unset.
    const std::string passwd_home = getpwuid(getuid())->pw_dir;
    struct Case {
        std::optional<std::string> xdg, home;
        std::string folder;
    } cases[] = {
        {"/data/of/mine", "/home/me", "/data/of/mine/vesk"},
        {std::nullopt, "/home/me", "/home/me/.local/share/vesk"},
        {"", "/home/me", "/home/me/.local/share/vesk"},
        {"relative/path", "/home/me", "/home/me/.local/share/vesk"},  // the XDG rules ignore it
        {std::nullopt, std::nullopt, passwd_home + "/.local/share/vesk"},
    };
    // Both variables are set or removed for each case, so neither the tester's environment nor the
    // case before shows through.
    for (const Case& c : cases) {
        set("XDG_DATA_HOME", c.xdg);
        set("HOME", c.home);
        EXPECT_EQ(vk::user_data_folder(), c.folder) << c.xdg.value_or("(unset)") << " " << c.home.value_or("(unset)");
    }
}

TEST(DataFolder, LayingOutCopiesWhatIsMissingAndKeepsWhatIsThereWhateverItIs) {
    const vk_test::ScratchDir defaults, home;
    write_file(defaults.path() / "veskchip.c16", "default chips");
    write_file(defaults.path() / "palett.plt", "default colours");
    fs::create_directories(defaults.path() / "rpg/deeper");
    write_file(defaults.path() / "rpg/chrpara.dat", "default cast");
    write_file(defaults.path() / "rpg/deeper/map0.dat", "default map");

    const fs::path to = home.path() / ".local/share/vesk";
    // Only rpg exists beforehand: the layout has to go into a folder already there and make
    // rpg/deeper itself.
    fs::create_directories(to / "rpg");
    write_file(to / "palett.plt", "");                              // emptied by the user: still theirs
    fs::create_symlink("/nowhere/at/all", to / "rpg/chrpara.dat");  // a link that leads nowhere, theirs too
    vk::lay_out(defaults.path().string(), to.string());

    EXPECT_EQ(read_file(to / "veskchip.c16"), "default chips");
    EXPECT_EQ(read_file(to / "rpg/deeper/map0.dat"), "default map");
    EXPECT_EQ(read_file(to / "palett.plt"), "");
    // Asks about the link itself; a check that followed it would find nothing, as its target does
    // not exist.
    EXPECT_TRUE(fs::is_symlink(to / "rpg/chrpara.dat"));
    // Counts all entries that are not folders: veskchip.c16, palett.plt, rpg/deeper/map0.dat and
    // the dangling link rpg/chrpara.dat make 4.
    std::size_t files = 0;
    for (const auto& e : fs::recursive_directory_iterator(to)) files += !e.is_directory();
    EXPECT_EQ(files, 4u) << "nothing but the files: no temporary file is left";
    // Looks at rpg/deeper because the test made rpg itself, so only the deeper folder's mode comes
    // from the layout.
    EXPECT_EQ(fs::status(to / "rpg/deeper").permissions() & fs::perms::all, fs::perms::owner_all)
        << "a new folder is the user's alone";
}

TEST(DataFolder, AFolderThatCannotBeMadeIsNamed) {
    const vk_test::ScratchDir defaults, home;
    write_file(defaults.path() / "palett.plt", "default colours");
    write_file(home.path() / "vesk", "a file where the folder should be");
    try {
        vk::lay_out(defaults.path().string(), (home.path() / "vesk").string());
        // Reached only when nothing was thrown; without it a silent return would pass.
        FAIL() << "laid out over a file";
    } catch (const std::runtime_error& e) {
        // The message must contain the full path, but its other wording is left open.
        EXPECT_NE(std::string(e.what()).find(home.path() / "vesk"), std::string::npos) << e.what();
    }
}

}  // namespace
