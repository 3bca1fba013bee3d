// When the window is woken to draw: once the program has finished reacting
// (it waits for a key, polls an empty queue or pauses), never in between,
// so no frame shows half a reaction; a long drawing shows its progress.
#include <gtest/gtest.h>

#include <signal.h>
#include <time.h>

#include "platform/console.h"
#include "platform/harness/harness.h"

namespace {

// wake_signal blocked for a test's life, to be taken as it comes: the test
// stands for the window, asleep.
class SleepingWindow {
public:
    explicit SleepingWindow(vk::Device& d) : d_(d) {
        sigemptyset(&wake_);
        sigaddset(&wake_, vk::wake_signal);
        pthread_sigmask(SIG_BLOCK, &wake_, &old_);
        vk::set_driver_pid(d, getpid());
        lie_down();
    }
    ~SleepingWindow() {
        vk::viewer_woke(d_);
        while (take()) {}
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    // Whether the program woke it since it last lay down; it lies down again.
    bool woken() {
        const bool w = take();
        lie_down();
        return w;
    }
    // It lies down with the program's last rest handled.
    void lie_down() {
        while (take()) {}
        ASSERT_TRUE(vk::viewer_may_sleep(d_, vk::rested_count(d_), 0));
    }

private:
    bool take() {
        const timespec now{0, 0};
        return sigtimedwait(&wake_, nullptr, &now) == vk::wake_signal;
    }
    vk::Device& d_;
    sigset_t wake_, old_;
};

// The chip editor's loop: the marks are erased as a key is found, the key
// is read and acted on, and the marks drawn again. Reading a key that is
// already there is no rest: the erased marks are never shown alone.
TEST(Rest, AReactionIsShownOnceWhenTheProgramRests) {
    vk::TestScreen s;
    vk::Device& d = s.device();
    SleepingWindow window(d);
    s.type("66");
    for (int key = 0; key < 2; ++key) {
        ASSERT_TRUE(vk::kbhit());
        vk::gotoxy(3, 2);
        vk::printf("  ");
        EXPECT_FALSE(window.woken()) << "key " << key << ": the erase";
        EXPECT_EQ(vk::getch(), '6');
        EXPECT_FALSE(window.woken()) << "key " << key << ": a key read that found its key there";
        vk::gotoxy(5 + 2 * key, 2);
        vk::printf("□");
        EXPECT_FALSE(window.woken()) << "key " << key << ": the new place";
        EXPECT_NE(vk::rested_count(d), vk::change_count(d)) << "key " << key << ": in mid-reaction";
    }
    vk::grant_idle(d, 1);
    EXPECT_FALSE(vk::kbhit());
    EXPECT_TRUE(window.woken()) << "the empty poll after both keys";
    EXPECT_EQ(vk::rested_count(d), vk::change_count(d));

    struct Case {
        const char* rest;
        void (*wait)(vk::TestScreen&);
    } cases[] = {
        {"a pause", [](vk::TestScreen&) { vk::delay(30); }},
        {"an empty poll",
         [](vk::TestScreen& t) {
             vk::grant_idle(t.device(), 1);
             vk::kbhit();
         }},
        {"a key read that waits", [](vk::TestScreen&) { EXPECT_THROW(vk::getch(), vk::OutOfKeys); }},
    };
    for (const Case& c : cases) {
        c.wait(s);
        EXPECT_FALSE(window.woken()) << c.rest << " with nothing new";
        vk::gotoxy(1, 5);
        vk::printf("%s", c.rest);
        c.wait(s);
        EXPECT_TRUE(window.woken()) << c.rest << " after a change";
    }
}

uint64_t thread_cpu_ns() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1'000'000'000u + static_cast<uint64_t>(ts.tv_nsec);
}

// A program drawing for long, without a rest, is shown as it goes, once it
// has spent progress_ns of its own CPU on it (a machine too busy to run it
// does not count), and again a while later.
TEST(Rest, ALongDrawingShowsItsProgress) {
    vk::TestScreen s;
    vk::Device& d = s.device();
    SleepingWindow window(d);
    vk::resumed(d);
    const uint64_t start = thread_cpu_ns();
    std::vector<uint64_t> shown;
    for (int i = 0; shown.size() < 2 && thread_cpu_ns() - start < 20 * vk::progress_ns; ++i) {
        vk::gotoxy(1 + i % 70, 3);
        vk::printf("%c", 'a' + i % 26);
        if (window.woken()) shown.push_back(thread_cpu_ns() - start);
    }
    ASSERT_EQ(shown.size(), 2u) << "no progress shown in " << 20 * vk::progress_ns / 1'000'000 << " ms of drawing";
    EXPECT_GE(shown[0], vk::progress_ns);
    EXPECT_GE(shown[1] - shown[0], vk::progress_ns);
}

}  // namespace
