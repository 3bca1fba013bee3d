// The mouse beside the keys: only a program that reads it gets it, read in
// the order it came among the keys, thrown away with waiting keys, and a
// full queue refuses more.
#include <gtest/gtest.h>

#include <vector>

#include "platform/console.h"
#include "platform/harness/harness.h"

namespace {

vk::Mouse press_at(int x, int y) {
    return {vk::MouseAct::press, vk::mouse_left, 0, 0, static_cast<int16_t>(x), static_cast<int16_t>(y)};
}

TEST(Mouse, OnlyAProgramThatReadsItGetsIt) {
    vk::TestScreen screen;
    vk::Device& d = screen.device();
    EXPECT_FALSE(vk::push_mouse(d, press_at(1, 2))) << "no program reads the mouse";
    vk::mouse_on();
    EXPECT_TRUE(vk::push_mouse(d, press_at(1, 2)));
    // Another program on the screen, innermost, does not read it.
    d.program_pids[0] = d.mouse_pid;
    d.program_pids[1] = d.mouse_pid + 1;
    d.program_depth = 2;
    EXPECT_FALSE(vk::push_mouse(d, press_at(3, 4)));
    d.program_depth = 1;
    EXPECT_TRUE(vk::push_mouse(d, press_at(3, 4))) << "its own again once the other has ended";
}

TEST(Mouse, KeysAndMouseComeInTheirOrderAndGoWithWaitingKeys) {
    vk::TestScreen screen;
    vk::Device& d = screen.device();
    vk::mouse_on();
    screen.type("a");
    ASSERT_TRUE(vk::push_mouse(d, press_at(10, 20)));
    screen.type("bc");
    ASSERT_TRUE(vk::push_mouse(d, press_at(30, 40)));
    std::vector<int> order;  // a key's character, or a mouse event's x
    for (int i = 0; i < 5; ++i) {
        const vk::Input in = vk::input();
        order.push_back(in.is_mouse ? in.mouse.x : in.key.ch);
    }
    EXPECT_EQ(order, (std::vector<int>{'a', 10, 'b', 'c', 30}));

    screen.type("d");
    ASSERT_TRUE(vk::push_mouse(d, press_at(50, 60)));
    ASSERT_TRUE(vk::push_mouse(d, {vk::MouseAct::wheel, 0, 0, 0, 50, 60, 2}));
    vk::pc98key(3);  // the toolkit's key reader throws away what waits
    EXPECT_FALSE(vk::mouse_queued(d));
    EXPECT_THROW(vk::input(), vk::OutOfKeys);
}

// A drag's moves waiting when the keys are thrown away: its latest place
// and its release stay, so a line painted reaches where the pointer went.
TEST(Mouse, ThrowingAwayKeepsADragsLatestPlaceAndItsRelease) {
    vk::TestScreen screen;
    vk::Device& d = screen.device();
    vk::mouse_on();
    const vk::Mouse moves[] = {press_at(1, 1),
                               {vk::MouseAct::drag, vk::mouse_left, 0, 0, 20, 1},
                               {vk::MouseAct::drag, vk::mouse_left, 0, 0, 300, 200},
                               {vk::MouseAct::release, vk::mouse_left, 0, 0, 300, 200}};
    for (const vk::Mouse& m : moves) ASSERT_TRUE(vk::push_mouse(d, m));
    vk::pc98key(3);
    screen.type("k");
    const vk::Input first = vk::input(), second = vk::input(), third = vk::input();
    EXPECT_TRUE(first.is_mouse && first.mouse.act == vk::MouseAct::drag && first.mouse.x == 300);
    EXPECT_TRUE(second.is_mouse && second.mouse.act == vk::MouseAct::release);
    EXPECT_TRUE(!third.is_mouse && third.key.ch == 'k') << "a key typed after them comes after them";
}

TEST(Mouse, AFullQueueRefusesMoreAndKeepsWhatItHolds) {
    vk::TestScreen screen;
    vk::Device& d = screen.device();
    vk::mouse_on();
    for (int i = 0; i < vk::mouse_capacity; ++i) ASSERT_TRUE(vk::push_mouse(d, press_at(i, 0))) << i;
    EXPECT_FALSE(vk::push_mouse(d, press_at(99, 0)));
    for (int i = 0; i < vk::mouse_capacity; ++i) EXPECT_EQ(vk::input().mouse.x, i);
    EXPECT_TRUE(vk::push_mouse(d, press_at(7, 0))) << "room again once read";
}

}  // namespace
