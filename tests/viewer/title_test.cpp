// The window's title and its held close, without a window: a notice for a
// while, and which close requests end the programs.
#include "platform/viewer/title.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "platform/edits.h"
#include "platform/harness/harness.h"
#include "platform/notices.h"

namespace vk::viewer {
namespace {

constexpr uint64_t s = 1'000'000'000;

// A screen with this process on it as the program `name`, its clock at `at`.
struct TitledScreen {
    explicit TitledScreen(const char* name) {
        Device& d = screen.device();
        d.program_pids[0] = getpid();
        std::snprintf(d.program_names[0], sizeof d.program_names[0], "%s", name);
        d.program_depth = 1;
    }
    Device& at(uint64_t ns) {
        screen.device().virtual_ns = ns;
        return screen.device();
    }
    TestScreen screen;
};

TEST(WindowTitle, ANoticeShowsForTwoSecondsAndAHeldCloseAfterIt) {
    TitledScreen t("vk_chp");
    Title title;
    EXPECT_EQ(title.text(t.at(10 * s), false, 10 * s), "vk_chp");
    EXPECT_EQ(title.next_change(t.at(10 * s), 10 * s), 0u);
    title.notice("saved vk_chp-1.png", 10 * s);
    EXPECT_EQ(title.text(t.at(11 * s), true, 11 * s), "vk_chp - unsaved edits: close again quits without saving");
    EXPECT_EQ(title.text(t.at(11 * s), false, 11 * s), "vk_chp - saved vk_chp-1.png");
    EXPECT_EQ(title.next_change(t.at(11 * s), 11 * s), 12 * s) << "the window wakes to take it away";
    EXPECT_EQ(title.text(t.at(12 * s), false, 12 * s), "vk_chp");
    EXPECT_EQ(title.next_change(t.at(12 * s), 12 * s), 0u);
}

// The title's one rule: a held quit or close, a failure, a kept copy, a
// save, the window's own notice, the marked name; a notice stays two
// seconds unless a weightier one replaces it.
TEST(WindowTitle, TheWeightiestWordsShowAndALighterNoticeWaitsItsTurn) {
    TitledScreen t("itemtab");
    Title title;
    auto says = [&](uint64_t at) { return title.text(t.at(at), false, at); };
    edits_unsaved("al_item1.dat");
    EXPECT_EQ(says(1 * s), "* itemtab") << "an editor with unsaved edits marks its title";
    title.notice("sound off (F9)", 1 * s);
    t.at(1 * s);
    notice_saved("al_item1.dat");
    EXPECT_EQ(says(1 * s), "* itemtab - saved al_item1.dat") << "a save outweighs F9";
    notice_not_saved("al_item1.dat", "No space left on device");
    t.at(2 * s);
    notice_saved("al_item1.dat");
    EXPECT_EQ(says(2 * s), "* itemtab - al_item1.dat not saved: No space left on device")
        << "a save told while a failure shows does not replace it";
    EXPECT_EQ(title.next_change(t.at(2 * s), 2 * s), 3 * s);
    t.at(3 * s);
    notice_kept("al_item1.dat", "al_item1.dat~");
    EXPECT_EQ(says(3 * s), "* itemtab - al_item1.dat changed elsewhere: that version kept as al_item1.dat~")
        << "once the failure has shown its two seconds";
    ASSERT_FALSE(quit_key("key a"));
    EXPECT_EQ(says(3 * s), "* itemtab - unsaved edits: key a again quits without saving");
    EXPECT_EQ(title.text(t.at(3 * s), true, 3 * s), "* itemtab - unsaved edits: close again quits without saving");
    edits_saved("al_item1.dat");
    EXPECT_EQ(says(5 * s + 1), "itemtab") << "a save lets the held quit go";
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
