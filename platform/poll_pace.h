// The pace of a program's empty key polls. Each empty poll owes about a
// millisecond of waiting, so a loop like the game's keeps a pace set by
// time (its cursor blinks every 251 polls). The number of polls between the
// program's last two doings (drawing, sounding, pausing) foretells the
// next, and the polls up to it are paid in one wait, to an absolute
// deadline, as the cycle begins. A loop that has polled for a second
// without doing anything waits for its key: with nothing foretold, the
// passing of time changes nothing it shows. Such a loop, which moves only
// on keys, pays the next second after a key in one wait, until a doing
// after a while of polls shows it keeps time after all. A key ends any wait.
#pragma once

#include <cstdint>

namespace vk {

class PollPace {
public:
    static constexpr uint64_t poll_ns = 1'000'000;        // owed by each empty poll
    static constexpr uint64_t min_block_ns = 20'000'000;  // the shortest wait
    static constexpr uint64_t max_block_ns = 1'000'000'000;

    static constexpr uint64_t until_key = UINT64_MAX;

    // An empty poll at `now_ns`. `doings` is any count that moves whenever
    // the program shows, sounds or pauses anything. The deadline to wait
    // for before answering, 0 to answer at once, or until_key.
    uint64_t empty_poll(uint64_t now_ns, uint64_t doings);
    // An empty poll that the wait at its cycle's start already paid for,
    // taken as such; false when it owes time (then empty_poll).
    bool prepaid(uint64_t doings);
    // A key came, to a poll or during its wait: the debt is forgiven, and
    // the polls cut short by it teach nothing.
    void key(uint64_t now_ns);
    // Whether the wait empty_poll last asked for ends where the program's
    // next doing is foretold.
    bool foretold() const { return foretold_; }

private:
    uint64_t clock_ns_ = 0;  // the time up to which the polls so far are paid
    uint64_t doings_ = 0;
    bool counting_ = false;  // the polls since the last doing are being counted
    uint32_t polls_ = 0;     // empty polls since the program last did something
    uint32_t cycle_ = 0;     // polls between its last two doings; 0 while unknown
    uint64_t prepaid_ = 0;   // polls of this cycle already waited for
    bool foretold_ = false;
    bool quiet_ = false;  // the loop last polled a second with nothing done
};

}  // namespace vk
