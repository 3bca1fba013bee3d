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

// After the creator's end a key takes its last screen away; the press the
// creator took just before it ended does not, though its second half (SDL
// hands an X11 press on as its text, then as the key) comes after the end.
TEST(LastScreenStay, OnlyAKeyPressedAfterTheCreatorsEndTakesItAway) {
    struct Press {
        bool typed;   // its text went to the creator
        bool repeat;  // the repeat of a key held
        bool ended;   // the creator had ended when its key event came
        bool dismisses;
    };
    struct Case {
        const char* what;
        std::vector<Press> presses;
    };
    const Case cases[] = {
        {"a key after the end", {{false, false, true, true}}},
        {"a held key's repeat", {{false, true, true, false}}},
        {"the creator's last key, ended between its halves", {{true, false, true, false}}},
        {"then the next key", {{true, false, true, false}, {false, false, true, true}}},
        {"keys while it runs", {{true, false, false, false}, {false, false, false, false}}},
        {"a typed key, then one after the end", {{true, false, false, false}, {false, false, true, true}}},
    };
    for (const Case& c : cases) {
        LastScreen last;
        int n = 0;
        for (const Press& p : c.presses) {
            if (p.typed) last.typed();
            EXPECT_EQ(last.key_down(p.repeat, p.ended), p.dismisses) << c.what << ", press " << ++n;
        }
    }
}

}  // namespace
}  // namespace vk::viewer
