/*
 * Decides whether to draw now or how long to sleep, from the times and change counts the caller
 * hands in; it reads no clock and draws nothing itself. opened() arms the wait for the first frame
 * and plan() weighs each later look. presented() has to follow a drawn frame, because the next
 * plan compares against the count and time it records.
 */
#include "frame_schedule.h"

#include <algorithm>

#include "platform/device.h"

namespace vk::viewer {

void FrameSchedule::opened(uint64_t now, uint32_t seq) {
    opened_ = now;
    opened_seq_ = seq;
    first_shown_ = false;
}

FrameSchedule::Plan FrameSchedule::plan(uint64_t now, const Look& s) {
    if (!first_shown_) {
        // A rest at the count the window opened with shows nothing new, so it does not end the
        // wait.
        const bool first_rest = s.seq == s.rested && s.seq != opened_seq_;
        const uint64_t limit = opened_ + first_frame_limit_ns;
        if (!first_rest && now < limit) return {false, std::min(now + first_look_ns, limit), false};
        return {true, 0, false};
    }
    const bool at_rest = s.seq == s.rested;
    if (at_rest) unrested_since_ = 0;
    else if (!unrested_since_) unrested_since_ = now;
    const bool stale = !at_rest && now >= unrested_since_ + unrested_limit_ns;
    if (!s.blinking) {  // a cursor that appears starts lit
        cursor_on_ = true;
        phase_start_ = now;
        program_in_phase_ = false;
    }
    const bool program = s.seq != drawn_seq_;
    const uint64_t due = phase_start_ + blink_ns;
    // With the phase begun at 0 and a program frame at 281 ms, the blink is due at 500 but may
    // wait until 600; a frame at 562 takes it along.
    const uint64_t latest = due + (program_in_phase_ ? blink_wait_ns : 0);
    const bool blink = s.blinking && (now >= latest || (program && now >= due));
    const bool want = program || s.exposed || blink;
    const bool may = want && (at_rest || stale);
    const uint64_t next_frame = last_present_ + frame_ns_;
    if (may && now >= next_frame) {
        if (blink) {
            cursor_on_ = !cursor_on_;
            phase_start_ = now;
            program_in_phase_ = false;
        }
        return {true, 0, false};
    }
    if (may) return {false, next_frame, false};  // a change the program's rest would not bring sooner
    uint64_t until = s.blinking && !blink ? latest : 0;
    // Here 0 means no limit, so a plain minimum would lose the first real deadline.
    auto sooner = [&until](uint64_t t) { until = until ? std::min(until, t) : t; };
    if (want) sooner(unrested_since_ + unrested_limit_ns);  // in mid-reaction: until the program rests, or the limit
    if (s.doing_due && s.doing_due + doing_slack_ns > now) sooner(s.doing_due + doing_slack_ns);
    return {false, until, true};
}

void FrameSchedule::presented(uint64_t now, uint32_t seq, bool sent) {
    first_shown_ = true;
    if (!phase_start_) phase_start_ = now;  // the first frame starts the blink
    if (seq != drawn_seq_) program_in_phase_ = true;
    drawn_seq_ = seq;
    if (sent) last_present_ = now;
}

}  // namespace vk::viewer
