// When the window draws. It shows the screen as the program left it when it
// finished reacting (rested: it waits for a key, polls again or pauses),
// never half a reaction, and at most once a display frame. Its own needs,
// the cursor's blink and a lost picture, wait for such a moment too; a
// screen that stays in mid-reaction past a limit is drawn as it is.
//
// The text cursor blinks every 500 ms. While the program draws, a blink
// waits up to 100 ms for the program's next frame and is drawn in it, so
// the two share one wake-up: the game's board, drawn every 281 ms, then
// blinks it every 562 ms, as regularly. A doing of the program that its
// poll cycle foretells (the game's blink) is drawn when the window wakes by
// itself just after it falls due, so the program need not wake it.
//
// The first frame shows the program's first screen whole: it waits until
// the program first rests after the window opened, or 100 ms, whichever is
// first. Meanwhile the window looks every millisecond without telling the
// screen it sleeps, so the program's progress is never shown as a rest.
#pragma once

#include <cstdint>

namespace vk::viewer {

class FrameSchedule {
public:
    static constexpr uint64_t blink_ns = 500'000'000;
    static constexpr uint64_t blink_wait_ns = 100'000'000;
    static constexpr uint64_t unrested_limit_ns = 100'000'000;
    static constexpr uint64_t first_frame_limit_ns = 100'000'000;
    static constexpr uint64_t first_look_ns = 1'000'000;

    // What the window reads of the screen for a plan.
    struct Look {
        uint32_t seq;            // the change count
        uint32_t rested;         // the change count at the program's last rest
        bool blinking;           // the text cursor is shown and blinks
        bool exposed;            // the window lost its picture and needs it whole
        uint64_t doing_due = 0;  // the program's next doing foretold, or 0 (Device::doing_due_ns)
    };
    // What to do: draw now, or sleep until `until` (0: until an event
    // comes), woken by the program's next rest when `wake_on_rest`.
    struct Plan {
        bool draw;
        uint64_t until;
        bool wake_on_rest;
    };

    explicit FrameSchedule(uint64_t frame_ns) : frame_ns_(frame_ns) {}
    // The window opened at `now`, the screen at change `seq`; nothing shown yet.
    void opened(uint64_t now, uint32_t seq);
    // A plan at `now`. One that draws has set the cursor's phase for the frame.
    Plan plan(uint64_t now, const Look& s);
    // The frame showing change `seq` was drawn at `now`; `sent` unless it
    // held nothing the window did not already show.
    void presented(uint64_t now, uint32_t seq, bool sent);
    // The cursor's blink phase: lit or not.
    bool cursor_on() const { return cursor_on_; }
    uint64_t frame_ns() const { return frame_ns_; }

private:
    uint64_t frame_ns_;
    uint64_t opened_ = 0;      // when the window opened, until its first frame
    uint32_t opened_seq_ = 0;  // the change count then
    bool first_shown_ = true;  // unless opened() says otherwise
    uint64_t last_present_ = 0;
    uint32_t drawn_seq_ = 0;
    uint64_t unrested_since_ = 0;    // since when the screen is in mid-reaction; 0 at rest
    uint64_t phase_start_ = 0;       // of the cursor's blink phase
    bool program_in_phase_ = false;  // a frame of the program came in this phase
    bool cursor_on_ = true;
};

}  // namespace vk::viewer
