// The launcher in a real window under Xvfb, driven by real key events: the
// game and the chip editor open in the launcher's window and come back.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/files.h"
#include "tests/support/wait.h"
#include "xvfb.h"

namespace fs = std::filesystem;

namespace {

using vk_test::eventually;

// How many of the window's dots are not black: the graphics a program drew.
std::size_t lit_dots(vk::xtest::XClient& xc, unsigned long w) {
    int width = 0, height = 0;
    std::size_t n = 0;
    for (uint32_t p : xc.pixels(w, width, height)) n += p != 0;
    return n;
}

// The count once the window shows something, and has then stopped
// changing for a fifth of a second on the monotonic clock (the window shows
// a program only where it rests, so its first picture is whole; the pause
// makes sure no other follows); 0 when nothing is shown in time.
std::size_t settled_dots(vk::xtest::XClient& xc, unsigned long w) {
    std::size_t last = 0;
    if (!eventually([&] { return (last = lit_dots(xc, w)) > 0; })) return 0;
    for (int64_t since = vk_test::monotonic_ms(); vk_test::monotonic_ms() - since < 200;) {
        usleep(10'000);
        const std::size_t now = lit_dots(xc, w);
        if (now != last) since = vk_test::monotonic_ms();
        last = now;
    }
    return last;
}

TEST(LauncherWindow, TheWholeJourneyWithRealKeys) {
    const vk_test::ScratchDir scratch;
    const fs::path& dir = scratch.path();
    for (auto& f : fs::directory_iterator(VK_DATA_DIR)) fs::copy(f.path(), dir / f.path().filename());

    vk::xtest::Xvfb x;
    vk::xtest::XClient xc(x.display());
    vk::xtest::Process menu({VK_BIN_DIR "/vk_menu"}, {"DISPLAY=" + x.display()}, dir.string());
    unsigned long win = 0;
    // The window is titled after the program that runs in it.
    auto titled = [&](const char* name) { return eventually([&] { return (win = xc.find_window(name)) != 0; }); };
    auto type = [&](const char* keys) {
        if (!eventually([&] { return xc.focus(win); })) return -1;
        return vk::xtest::xdotool(x.display(), std::string("key --delay 30 ") + keys);
    };

    ASSERT_TRUE(titled("vk_menu"));
    const std::size_t menu_dots = settled_dots(xc, win);
    EXPECT_GT(menu_dots, 0u) << "the menu's text is drawn";

    ASSERT_EQ(type("x KP_1"), 0);  // a stray key, then 1 on the keypad
    ASSERT_TRUE(titled("vesk")) << "the game runs in the launcher's window";
    EXPECT_TRUE(eventually([&] { return lit_dots(xc, win) > 20 * menu_dots; })) << "the board is drawn";
    // Pressed once: a key that comes while the game's cursor blinks is kept.
    ASSERT_EQ(type("e"), 0);
    ASSERT_TRUE(titled("vk_menu"));
    EXPECT_TRUE(eventually([&] { return lit_dots(xc, win) == menu_dots; }))
        << "the menu alone again: " << lit_dots(xc, win) << " dots, not " << menu_dots;

    ASSERT_EQ(type("2"), 0);
    ASSERT_TRUE(titled("vk_chp"));
    ASSERT_EQ(type("a"), 0);
    ASSERT_TRUE(titled("vk_menu"));
    EXPECT_TRUE(eventually([&] { return lit_dots(xc, win) == menu_dots; }));

    ASSERT_EQ(type("3"), 0);
    EXPECT_EQ(menu.wait(), 0);
}

}  // namespace
