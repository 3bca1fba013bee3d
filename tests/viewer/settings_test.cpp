// The window's settings file: read back as written, a damaged or missing
// file giving the defaults line by line, and where it is kept.
#include "platform/viewer/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <future>
#include <optional>

#include "tests/support/files.h"

namespace vk::viewer {
namespace {

// The place has a negative x, so the sign has to survive writing and reading.
WindowSettings changed_settings() {
    WindowSettings s;
    s.width = 1001;
    s.height = 657;
    // The place counts only with this flag: settings read without a place have x and y at 0, so
    // -40 and 1130 could not come back.
    s.placed = true;
    s.x = -40;
    s.y = 1130;
    s.maximised = true;
    s.full_screen = true;
    s.proportions = Proportions::old_monitor;
    s.whole_scaling = true;
    s.volume = 35;
    s.muted = true;
    return s;
}

TEST(WindowSettings, WhatIsWrittenReadsBackTheSame) {
    EXPECT_EQ(read_settings(settings_text(changed_settings())), changed_settings());
    EXPECT_EQ(read_settings(settings_text(WindowSettings{})), WindowSettings{});
}

TEST(WindowSettings, ALineThatCannotBeReadKeepsItsDefaultAndTheRestAreRead) {
    const WindowSettings defaults;
    struct Case {
        const char* text;
        WindowSettings want;
    };
    // Each expected value starts from the defaults and changes only what the good line sets, so a
    // line that disturbs another field fails too.
    WindowSettings sized = defaults;
    sized.width = 800;
    sized.height = 500;
    WindowSettings quiet = defaults;
    quiet.volume = 0;
    const Case cases[] = {
        {"", defaults},
        {"size 800 500\n", sized},
        {"size 800 500\r\nvolume 0\r\n",
         [&] {  // written on another system
             // The carriage return before each newline must not spoil the last value on the line:
             // 500 and 0 are still read.
             WindowSettings s = sized;
             s.volume = 0;
             return s;
         }()},
        {"size 800x500\n", defaults},
        {"size 800 500 3\n", defaults},
        {"size 0 500\n", defaults},
        {"size 800 99999999999999999999\n", defaults},
        {"size -800 500\n", defaults},
        {"place 10\n", defaults},
        {"volume 101\nvolume -1\nvolume 1e2\n", defaults},
        {"volume 0\n", quiet},
        {"volume 0 # silent\n", quiet},
        {"full-screen maybe\nmute 1\nproportions 16:9\nscaling blurred\n", defaults},
        {"\x89PNG\r\n\x1a\n\0\0\0\rIHDR", defaults},
        {"Size 800 500\nsize\n800 500\n", defaults},
    };
    // The text is passed as a C string, so the PNG case ends at its first NUL and the reader gets
    // only the 8 bytes before it.
    for (const Case& c : cases) EXPECT_EQ(read_settings(c.text), c.want) << '"' << c.text << '"';
    // One damaged line among good ones: only it is lost.
    std::string text = settings_text(changed_settings());
    // The damaged volume and size lines stand ahead of the good ones, so they must neither stop
    // the reading nor keep a later line of the same name from counting.
    text.insert(0, "volume loud\nsize 1 x\n\xff\xfe\n");
    EXPECT_EQ(read_settings(text), changed_settings());
}

// Puts back the two environment variables that the tests change for the whole process.
class SettingsFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // The values are copied because a later setenv or unsetenv may invalidate what getenv
        // returned. A variable that is not set gets no entry.
        for (const char* name : {"XDG_CONFIG_HOME", "HOME"})
            if (const char* v = std::getenv(name)) saved_.emplace_back(name, v);
    }
    void TearDown() override {
        // Both are cleared first, so one that was unset before the test ends unset again.
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("HOME");
        for (const auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
    }
    vk_test::ScratchDir dir;
    std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_F(SettingsFolder, TheFileLivesInTheUsersConfigurationFolder) {
    const std::string root = dir.path().string();
    setenv("HOME", (root + "/home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    EXPECT_EQ(settings_path(), root + "/config/vesk/window.conf");
    setenv("XDG_CONFIG_HOME", "relative/config", 1);  // not to be used
    EXPECT_EQ(settings_path(), root + "/home/.config/vesk/window.conf");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(settings_path(), root + "/home/.config/vesk/window.conf");
    // With neither variable there is no folder to name, and the path is empty.
    unsetenv("HOME");
    EXPECT_EQ(settings_path(), "");
}

TEST_F(SettingsFolder, SavingMakesTheFolderAndAFailedSaveKeepsTheOldFile) {
    const std::string path = (dir.path() / "config/vesk/window.conf").string();
    EXPECT_EQ(load_settings(path), WindowSettings{}) << "a missing file";
    ASSERT_TRUE(save_settings(path, changed_settings()));
    EXPECT_EQ(load_settings(path), changed_settings());

    // A folder that cannot be written: the save fails and the file is as it was.
    const auto folder = dir.path() / "config/vesk";
    // The folder stays readable and searchable so that the file can still be loaded, but no file
    // can be created or renamed in it.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    // The file is made read-only as well, so writing it in place fails too.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    if (access(path.c_str(), W_OK) != 0) {  // root may write anywhere
        EXPECT_FALSE(save_settings(path, WindowSettings{}));
        EXPECT_EQ(load_settings(path), changed_settings());
    }
    // Removing a file needs write permission on its folder, so the scratch folder could not be
    // cleared without this.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    // Where a file stands in place of the folder, nothing can be kept.
    dir.write("plain", "x");
    // A path through a regular file fails for root too, so this check needs no guard.
    EXPECT_FALSE(save_settings((dir.path() / "plain/vesk/window.conf").string(), changed_settings()));
}

// A FIFO in the settings' place held the window up until its program gave
// up. It is no settings file: the defaults, at once, and it stays a FIFO.
TEST_F(SettingsFolder, AFifoInTheFilesPlaceIsNeverOpened) {
    std::filesystem::create_directories(dir.path() / "config/vesk");
    const std::string path = (dir.path() / "config/vesk/window.conf").string();
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    auto loading = std::async(std::launch::async, [&] { return load_settings(path); });
    const bool blocked = loading.wait_for(std::chrono::seconds(10)) == std::future_status::timeout;
    if (blocked) close(open(path.c_str(), O_WRONLY | O_NONBLOCK));  // lets the open blocked on it go
    ASSERT_FALSE(blocked) << "the load waited on the FIFO";
    EXPECT_EQ(loading.get(), WindowSettings{});
    EXPECT_FALSE(save_settings(path, changed_settings())) << "nor is it replaced";
    EXPECT_TRUE(std::filesystem::is_fifo(path));
}

}  // namespace
}  // namespace vk::viewer
