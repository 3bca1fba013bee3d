#include "poll_pace.h"

#include <algorithm>

namespace vk {

bool PollPace::prepaid(uint64_t doings) {
    if (doings != doings_ || prepaid_ == 0) return false;
    ++polls_;
    --prepaid_;
    return true;
}

uint64_t PollPace::empty_poll(uint64_t now_ns, uint64_t doings) {
    if (prepaid(doings)) return 0;
    if (doings != doings_) {
        if (counting_) cycle_ = polls_;
        if (counting_ && polls_ * poll_ns >= min_block_ns) quiet_ = false;  // it does things in time
        counting_ = true;
        polls_ = 0;
        prepaid_ = 0;
        doings_ = doings;
    }
    ++polls_;
    foretold_ = false;
    // Time the program spent elsewhere is its own, not paid for its polls.
    if (clock_ns_ + min_block_ns < now_ns) clock_ns_ = now_ns;
    clock_ns_ += poll_ns;
    // A foretold cycle is paid at its start, the rest of its polls at once
    // (a second at most), so a key typed during the wait finds the program
    // at the start of its cycle, not at the edge of its next doing.
    if (cycle_ * poll_ns >= min_block_ns && polls_ < cycle_) {
        prepaid_ = std::min<uint64_t>(cycle_ - polls_, max_block_ns / poll_ns);
        foretold_ = prepaid_ == cycle_ - polls_;  // the wait reaches the cycle's end
        clock_ns_ += prepaid_ * poll_ns;
        return clock_ns_;
    }
    // A loop that moves only on keys pays its second of polls in one wait
    // (the key ends it); after a second of polls that did nothing, the next
    // key ends the wait.
    if (quiet_ && polls_ * poll_ns < max_block_ns) {
        prepaid_ = max_block_ns / poll_ns - polls_;
        clock_ns_ += prepaid_ * poll_ns;
        return clock_ns_;
    }
    if (polls_ * poll_ns > max_block_ns) {
        quiet_ = true;
        return until_key;
    }
    // A cycle too short to save wake-ups, or one that has run out without
    // the doing it foretold, is paid in the shortest blocks.
    const uint64_t owed = clock_ns_ > now_ns ? clock_ns_ - now_ns : 0;
    if (owed < min_block_ns) return 0;
    return clock_ns_;
}

void PollPace::key(uint64_t now_ns) {
    clock_ns_ = now_ns;
    counting_ = false;
    prepaid_ = 0;
}

}  // namespace vk
