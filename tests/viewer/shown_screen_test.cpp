// Finding what a change touched, from the screen's own bytes: the area the
// window composes and sends again.
#include "platform/viewer/shown_screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace vk::viewer {
namespace {

// The areas as "left,top-right,bottom" each, to compare and print.
std::string text_of(const Changes& c) {
    Area areas[Changes::areas_most];
    std::string out;
    for (int i = 0, n = c.areas(areas); i < n; ++i) {
        const Area& a = areas[i];
        out += (i ? " " : "") + std::to_string(a.left) + "," + std::to_string(a.top) + "-" + std::to_string(a.right) +
               "," + std::to_string(a.bottom);
    }
    return out;
}

TEST(ShownScreen, AChangeTouchesOnlyItsOwnArea) {
    struct Case {
        const char* what;
        std::function<void(Device&)> change;
        bool cursor_on;
        const char* want;
    };
    const Case cases[] = {
        {"nothing", [](Device&) {}, true, ""},
        {"one pixel",
         [](Device& d) {
             d.page[d.visual_page][50][100] = 3;
             mark_rows(d, static_cast<int>(d.visual_page), 50, 51);
         },
         true, "100,50-101,51"},
        {"the other page in view",
         [](Device& d) {
             d.page[1][20][30] = 5;
             d.visual_page = 1;
         },
         true, "30,20-31,21"},
        // A two-byte character's glyph spans its partner: a cell each side.
        {"a text cell", [](Device& d) { d.text[2][10] = 'A'; }, true, "72,32-96,48"},
        {"the palette", [](Device& d) { d.palette[1][0] = 9; }, true, "0,0-640,400"},
        {"the cursor's blink", [](Device&) {}, false, "0,0-8,16"},
        // Sent apart when they are apart, so a blink costs its own cell only.
        {"a blink and a text cell far from it", [](Device& d) { d.text[20][70] = 'B'; }, false,
         "0,0-8,16 552,320-576,336"},
        // A marker moved in a list and a number far below it: two bands, not
        // the rows between; rows a row apart are one.
        {"a list's marker and a number below it",
         [](Device& d) {
             d.text[3][2] = d.text[4][2] = '>';
             d.text[20][40] = '9';
         },
         true, "8,48-32,80 312,320-336,336"},
        {"rows one row apart", [](Device& d) { d.text[3][2] = d.text[5][2] = '>'; }, true, "8,48-32,96"},
        // Four bands where three are kept: the two nearest are sent as one.
        {"four bands",
         [](Device& d) {
             for (const int row : {0, 5, 12, 24}) d.text[row][10] = '*';
         },
         true, "72,0-96,96 72,192-96,208 72,384-96,400"},
        {"a blink and a text cell beside it", [](Device& d) { d.text[0][1] = 'C'; }, false, "0,0-24,16"},
    };
    for (const Case& c : cases) {
        ScreenFile screen = ScreenFile::create(Driver::harness, true);
        Device& d = screen.device();
        d.graphics_on = 1;
        ShownScreen shown;
        EXPECT_FALSE(shown.take(d, true, true).empty()) << "the first take is the whole screen";
        c.change(d);
        EXPECT_EQ(text_of(shown.take(d, true, c.cursor_on)), c.want) << c.what;
        EXPECT_TRUE(shown.take(d, true, c.cursor_on).empty()) << c.what << ": taken once, it is shown";
    }
}

}  // namespace
}  // namespace vk::viewer
