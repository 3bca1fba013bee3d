// The window's title and its held close, without a window: a notice for a
// while, and which close requests end the programs.
#include "platform/viewer/title.h"

#include <gtest/gtest.h>

namespace vk::viewer {
namespace {

constexpr uint64_t s = 1'000'000'000;

TEST(WindowTitle, ANoticeShowsForTwoSecondsAndAHeldCloseAfterIt) {
    Title t;
    EXPECT_EQ(t.text("vk_chp", false, 10 * s), "vk_chp");
    EXPECT_EQ(t.next_change(10 * s), 0u);
    t.notice("saved vk_chp-1.png", 10 * s);
    EXPECT_EQ(t.text("vk_chp", true, 11 * s), "vk_chp - saved vk_chp-1.png");
    EXPECT_EQ(t.next_change(11 * s), 12 * s) << "the window wakes to take it away";
    EXPECT_EQ(t.text("vk_chp", true, 12 * s), "vk_chp - unsaved edits: close again to quit without saving");
    EXPECT_EQ(t.text("vk_chp", false, 12 * s), "vk_chp");
    EXPECT_EQ(t.next_change(12 * s), 0u);
}

TEST(WindowTitle, ACloseIsHeldOnceWhileEditsAreUnsaved) {
    using By = CloseHold::By;
    struct Step {
        By by;
        bool unsaved;
        uint64_t at;
        bool release_before;  // a key typed, or the edits saved, since the last step
        bool closes;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"nothing unsaved", {{By::button, false, 1 * s, false, true}}},
        {"nothing unsaved, by signal", {{By::signal, false, 1 * s, false, true}}},
        {"the button twice", {{By::button, true, 1 * s, false, false}, {By::button, true, 1 * s + 1, false, true}}},
        {"a key between", {{By::button, true, 1 * s, false, false}, {By::button, true, 5 * s, true, false}}},
        // A logout: SIGTERM to each process within moments is one request.
        {"a logout",
         {{By::signal, true, 1 * s, false, false},
          {By::signal, true, 1 * s + 1000, false, false},
          {By::signal, true, 1 * s + 2000, false, false}}},
        {"a logout, then the button",
         {{By::signal, true, 1 * s, false, false}, {By::button, true, 1 * s + 1000, false, true}}},
        {"SIGTERM again later", {{By::signal, true, 1 * s, false, false}, {By::signal, true, 3 * s, false, true}}},
        {"the button, then a signal",
         {{By::button, true, 1 * s, false, false}, {By::signal, true, 2 * s, false, true}}},
    };
    for (const Case& c : cases) {
        CloseHold hold;
        int n = 0;
        for (const Step& step : c.steps) {
            if (step.release_before) hold.release();
            EXPECT_EQ(hold.request(step.by, step.unsaved, step.at), step.closes) << c.what << ", request " << ++n;
        }
    }
}

}  // namespace
}  // namespace vk::viewer
