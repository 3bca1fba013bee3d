// The editors' graphics start: it goes on when the screen opens, and when
// it cannot it says why in the old editors' words and waits for a key.
#include <gtest/gtest.h>

#include "platform/console.h"
#include "platform/device.h"
#include "platform/graphics.h"
#include "platform/harness/harness.h"
#include "rpgkit/screen.h"

namespace {

TEST(GraphicsStart, OpensTheScreenOrTellsWhyItCannotAndWaitsForAKey) {
    {
        vk::TestScreen screen;
        EXPECT_TRUE(rpgkit::graphics_start());
        EXPECT_EQ(vk::graphresult(), vk::grOk);
        EXPECT_EQ(screen.row(1), "") << "nothing said when the screen opened";
        rpgkit::graphics_end();
    }
    const struct {
        const char* what;  // nullptr: the editors' default
        const char* said;
    } cases[] = {
        {nullptr, "Graphicds error : Graphics hardware not detected: no display"},  // the old editors' slip, kept
        {"Graphics error", "Graphics error : Graphics hardware not detected: no display"},
    };
    for (const auto& c : cases) {
        vk::TestScreen screen;
        vk::Device& d = screen.device();
        d.driver = vk::Driver::viewer;
        vk::viewer_failed(d, "no display");
        screen.type("xy");
        EXPECT_FALSE(c.what ? rpgkit::graphics_start(c.what) : rpgkit::graphics_start());
        EXPECT_EQ(screen.row(1), c.said);
        EXPECT_EQ(vk::getch(), 'y') << "one key waited for and taken";
    }
}

}  // namespace
