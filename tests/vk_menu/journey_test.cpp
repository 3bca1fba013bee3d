// The launcher under the headless driver: the menu, the game and the chip
// editor started from it on the same screen, and the way out.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/harness/harness.h"
#include "tests/support/files.h"
#include "tests/support/utf8.h"

namespace fs = std::filesystem;

namespace {

// The text screen with nothing on it but the menu.
std::string menu_screen() {
    std::string t;
    for (int r = 1; r <= 25; ++r) {
        if (r == 12) t += utf8(u8"                             １． ＧＡＭＥ開始");
        if (r == 14) t += utf8(u8"                             ２． 駒作成");
        if (r == 16) t += utf8(u8"                             ３． 終了");
        t += "\n";
    }
    return t;
}

// A folder holding the default data set, the programs' current folder.
class Launcher : public ::testing::Test {
protected:
    void SetUp() override {
        for (auto& f : fs::directory_iterator(VK_DATA_DIR)) fs::copy(f.path(), folder.path() / f.path().filename());
    }
    vk_test::WorkDir folder;
};

TEST_F(Launcher, ShowsTheMenuAndIgnoresOtherKeys) {
    vk::Harness h(VK_BIN_DIR "/vk_menu", {}, {.seed = 1});
    h.wait();
    EXPECT_EQ(h.text(), menu_screen());
    EXPECT_EQ(h.cursor().substr(h.cursor().size() - 7), "hidden\n");
    h.keys("x0 4e{Enter}{Esc}");
    h.wait();
    EXPECT_EQ(h.status(), "waiting");
    EXPECT_EQ(h.text(), menu_screen());
}

TEST_F(Launcher, TheGameAndTheEditorRunOnTheSameScreenAndComeBack) {
    vk::Harness h(VK_BIN_DIR "/vk_menu", {}, {.seed = 7});
    h.keys("1");
    h.wait();
    EXPECT_EQ(h.row(4), utf8(u8" 残りの駒 =380")) << "the game draws on the launcher's screen";
    EXPECT_EQ(h.device().graphics_on, 1u);
    h.keys("e");
    h.wait();
    EXPECT_EQ(h.text(), menu_screen()) << "the game's side texts are cleared away";

    h.keys("2");
    h.wait();
    EXPECT_TRUE(h.row(4).substr(36).starts_with(utf8(u8"a=終了"))) << h.row(4);
    h.keys("a");
    h.wait();
    EXPECT_EQ(h.text(), menu_screen());

    h.keys("1");
    h.wait();
    EXPECT_EQ(h.row(4), utf8(u8" 残りの駒 =380")) << "and again";
    h.keys("e");
    h.wait();
    EXPECT_EQ(h.text(), menu_screen());
    EXPECT_EQ(h.status(), "waiting");
}

TEST_F(Launcher, ThreeLeavesVeskEndAloneWithTheCursorHidden) {
    vk::Harness h(VK_BIN_DIR "/vk_menu");
    h.keys("3");
    h.wait();
    EXPECT_EQ(h.status(), "exited 0");
    std::string expected;
    for (int r = 1; r <= 25; ++r) expected += r == 10 ? "                             Vesk End\n" : "\n";
    EXPECT_EQ(h.text(), expected);
    EXPECT_EQ(h.cursor(), "38 10 hidden\n");
}

TEST_F(Launcher, AChildThatCannotStartBringsTheMenuBack) {
    // The launcher alone in a folder: no game or editor beside it.
    fs::copy(VK_BIN_DIR "/vk_menu", folder.path() / "vk_menu");
    vk::Harness h((folder.path() / "vk_menu").string());
    h.keys("1");
    h.wait();
    EXPECT_EQ(h.text(), menu_screen());
    h.keys("2");
    h.wait();
    EXPECT_EQ(h.text(), menu_screen());
    EXPECT_EQ(h.status(), "waiting");
}

}  // namespace
