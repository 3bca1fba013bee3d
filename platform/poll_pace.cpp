#include "poll_pace.h"

namespace vk {

uint64_t PollPace::empty_poll(uint64_t now_ns, uint64_t doings) {
    if (doings != doings_) {
        if (counting_) cycle_ = polls_;
        counting_ = true;
        polls_ = 0;
        doings_ = doings;
    }
    // Time the program spent elsewhere is its own, not paid for its polls.
    if (clock_ns_ + min_block_ns < now_ns) clock_ns_ = now_ns;
    clock_ns_ += poll_ns;
    ++polls_;
    const uint64_t owed = clock_ns_ > now_ns ? clock_ns_ - now_ns : 0;
    // A cycle too short to save wake-ups, or one that has run out without
    // the doing it foretold, is paid in the shortest blocks; a second of
    // polls that did nothing, in blocks of a second.
    if (cycle_ * poll_ns >= min_block_ns && polls_ <= cycle_) {
        if (polls_ < cycle_ && owed < max_block_ns) return 0;
    } else if (owed < (polls_ * poll_ns >= max_block_ns ? max_block_ns : min_block_ns)) {
        return 0;
    }
    return clock_ns_;
}

void PollPace::key(uint64_t now_ns) {
    clock_ns_ = now_ns;
    counting_ = false;
}

}  // namespace vk
