/*
 * Picks the window's title by falling through its cases to the bare program name, and decides
 * whether a close request or key press takes effect. CloseHold and LastScreen remember earlier
 * calls, so their answers depend on call order. Times are nanoseconds and must share one clock.
 */
#include "title.h"

#include <utility>

namespace vk::viewer {

void Title::notice(const std::string& what, uint64_t now) {
    notice_ = what;
    until_ = now + notice_ns;
}

// Plain ASCII but for a file's name: SDL sets no title that the C
// library's locale cannot spell.
std::string Title::text(Device& d, bool held, uint64_t now) const {
    std::string program = marked_program(d);
    if (held) return program + " - unsaved edits: close again quits without saving";
    if (const ProgramNotice& n = theirs(d); n.held || n.until_ns > now) return program + " - " + n.text;
    if (now < until_) return program + " - " + notice_;
    return program;
}

uint64_t Title::next_change(Device& d, uint64_t now) const {
    // An end already past counts as 0; of those ahead the nearer wins: 5 and 3 at time 2 give 3.
    const uint64_t until = theirs(d).until_ns, program = until > now ? until : 0, mine = until_ > now ? until_ : 0;
    return program && (!mine || program < mine) ? program : mine;
}

const ProgramNotice& Title::theirs(Device& d) const {
    // Taken before the notice is read, so a count that rises meanwhile makes the next call read
    // again.
    const uint32_t seq = d.told_seq.load(std::memory_order_acquire);
    if (!read_ || seq != told_seen_ || d.program_depth != depth_seen_) {
        theirs_ = program_notice(d);
        told_seen_ = seq;
        depth_seen_ = d.program_depth;
        read_ = true;
    }
    return theirs_;
}

bool CloseHold::request(By by, bool unsaved, uint64_t now) {
    // Each signal restarts the second: 5.0, 5.9 and 6.8 s count as one request, 7.9 s as another.
    const bool with_last = by == By::signal && last_signal_ns_ && now - last_signal_ns_ < together_ns;
    if (by == By::signal) last_signal_ns_ = now;
    if (!unsaved) return true;
    if (held_ && !with_last) return true;
    held_ = true;
    return false;
}

bool LastScreen::key_down(bool repeat, bool ended) {
    // Cleared whatever the answer, so one mark excuses one press.
    const bool its_own = std::exchange(typed_, false);
    return ended && !repeat && !its_own;
}

}  // namespace vk::viewer
