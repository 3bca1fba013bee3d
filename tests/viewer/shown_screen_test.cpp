// Finding what a change touched, from the screen's own bytes: the area the
// window composes and sends again.
#include "platform/viewer/shown_screen.h"

#include <gtest/gtest.h>

#include <functional>

namespace vk::viewer {
namespace {

TEST(ShownScreen, AChangeTouchesOnlyItsOwnArea) {
    struct Case {
        const char* what;
        std::function<void(Device&)> change;
        bool cursor_on;
        Area want;
    };
    const Case cases[] = {
        {"nothing", [](Device&) {}, true, {}},
        {"one pixel",
         [](Device& d) {
             d.page[d.visual_page][50][100] = 3;
             mark_rows(d, static_cast<int>(d.visual_page), 50, 51);
         },
         true,
         {100, 50, 101, 51}},
        {"the other page in view",
         [](Device& d) {
             d.page[1][20][30] = 5;
             d.visual_page = 1;
         },
         true,
         {30, 20, 31, 21}},
        // A two-byte character's glyph spans its partner: a cell each side.
        {"a text cell", [](Device& d) { d.text[2][10] = 'A'; }, true, {72, 32, 96, 48}},
        {"the palette", [](Device& d) { d.palette[1][0] = 9; }, true, {0, 0, screen_width, screen_height}},
        {"the cursor's blink", [](Device&) {}, false, {0, 0, 8, 16}},
    };
    for (const Case& c : cases) {
        ScreenFile screen = ScreenFile::create(Driver::harness, true);
        Device& d = screen.device();
        d.graphics_on = 1;
        ShownScreen shown;
        EXPECT_FALSE(shown.take(d, true, true).empty()) << "the first take is the whole screen";
        c.change(d);
        const Area a = shown.take(d, true, c.cursor_on);
        EXPECT_EQ(a.left, c.want.left) << c.what;
        EXPECT_EQ(a.top, c.want.top) << c.what;
        EXPECT_EQ(a.right, c.want.right) << c.what;
        EXPECT_EQ(a.bottom, c.want.bottom) << c.what;
        EXPECT_TRUE(shown.take(d, true, c.cursor_on).empty()) << c.what << ": taken once, it is shown";
    }
}

}  // namespace
}  // namespace vk::viewer
