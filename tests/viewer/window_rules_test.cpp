// The window's rules at the screen's bounds, without a window: the key
// queue and the beeper's event ring exactly at their sizes, and the text
// cursor's move that is a frame of its own.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/device.h"
#include "platform/viewer/beeper.h"
#include "platform/viewer/shown_screen.h"

namespace vk::viewer {
namespace {

// The queue holds exactly its size, with its counters about to wrap: a
// batch that does not fit is refused whole, and the queue's order is kept.
TEST(WindowRules, TheKeyQueueHoldsExactlyItsSizeAndRefusesABatchWhole) {
    ScreenFile screen = ScreenFile::create(Driver::harness, true);
    Device& d = screen.device();
    d.key_head = d.key_tail = UINT32_MAX - 10;
    auto key = [](int n) { return Key{static_cast<uint16_t>(n), 0}; };
    std::vector<Key> keys;
    for (int i = 0; i < key_capacity - 1; ++i) keys.push_back(key(i + 1));
    ASSERT_TRUE(push_keys(d, keys.data(), keys.size()));
    const Key two[] = {key(1000), key(1001)};
    EXPECT_FALSE(push_keys(d, two, 2)) << "two keys where one fits: neither";
    EXPECT_EQ(d.key_tail - d.key_head, static_cast<uint32_t>(key_capacity - 1));
    EXPECT_TRUE(push_key(d, key(1000))) << "the last place";
    EXPECT_FALSE(push_key(d, key(1001))) << "the queue is full";
    for (int i = 0; i < key_capacity; ++i) {
        ASSERT_EQ(d.keys[d.key_head % key_capacity].code, i < key_capacity - 1 ? i + 1 : 1000) << "key " << i;
        ++d.key_head;
    }
}

// A reader of the beeper's ring that fell behind goes on at the oldest
// event the ring still holds; one exactly a ring behind loses nothing.
TEST(WindowRules, TheEventRingIsReadFromTheOldestEventItStillHolds) {
    const uint64_t ring = event_capacity;
    struct Case {
        uint64_t next, head, want;
    };
    const Case cases[] = {
        {0, 0, 0},
        {5, 5 + ring, 5},  // a whole ring behind: all still there
        {5, 6 + ring, 6},  // one more: the oldest is gone
        {0, 10 * ring, 9 * ring},
        {UINT64_MAX - 2, 3, UINT64_MAX - 2},  // across the counter's wrap
    };
    for (const Case& c : cases) EXPECT_EQ(oldest_kept(c.next, c.head), c.want) << c.next << " to " << c.head;
}

// The program moves its text cursor and waits: the move alone is a change
// the window draws, the cell left and the cell lit. Moves on the way, while
// it writes, are none.
TEST(WindowRules, AMoveOfTheTextCursorAloneMakesAFrame) {
    ScreenFile screen = ScreenFile::create(Driver::harness, true);
    Device& d = screen.device();
    d.cursor_shown = 1;
    d.cursor_col = d.cursor_row = 1;
    rested(d);
    ShownScreen shown;
    shown.take(d, true, true);
    const uint32_t seq = change_count(d);
    d.cursor_col = 30;
    d.cursor_row = 4;
    EXPECT_EQ(change_count(d), seq) << "a move while it writes";
    rested(d);
    EXPECT_NE(change_count(d), seq) << "the move where it waits is a change";
    EXPECT_EQ(rested_count(d), change_count(d)) << "shown at once, the program resting";
    const Changes c = shown.take(d, true, true);
    EXPECT_TRUE(c.content_empty()) << "nothing but the cursor changed";
    EXPECT_TRUE(c.cursor.left == 0 && c.cursor.top == 0 && c.cursor.right >= 30 * 8 && c.cursor.bottom >= 4 * 16)
        << "the cell left and the cell lit: " << c.cursor.left << "," << c.cursor.top << "-" << c.cursor.right << ","
        << c.cursor.bottom;

    d.cursor_shown = 0;
    d.cursor_col = 2;
    const uint32_t hidden = change_count(d);
    rested(d);
    EXPECT_EQ(change_count(d), hidden) << "a hidden cursor's move shows nothing";
}

}  // namespace
}  // namespace vk::viewer
