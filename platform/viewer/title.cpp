/*
 * Decides the title's words, and whether a close request or a key press takes effect, from the
 * caller's clock and a little state kept between calls.
 */
#include "title.h"

#include <utility>

namespace vk::viewer {

void Title::notice(const std::string& what, uint64_t now) {
    notice_ = what;
    until_ = now + notice_ns;
}

std::string Title::text(const std::string& program, bool held, uint64_t now) const {
    // Plain ASCII: SDL sets no title that the C library's locale cannot spell.
    if (now < until_) return program + " - " + notice_;
    if (held) return program + " - unsaved edits: close again to quit without saving";
    return program;
}

// Each signal renews the time, so signals at 5.0, 5.9 and 6.8 s count as one request.
bool CloseHold::request(By by, bool unsaved, uint64_t now) {
    const bool with_last = by == By::signal && last_signal_ns_ && now - last_signal_ns_ < together_ns;
    if (by == By::signal) last_signal_ns_ = now;
    if (!unsaved) return true;
    if (held_ && !with_last) return true;
    held_ = true;
    return false;
}

// The mark is cleared by every press, repeats included, so it excuses one at most.
bool LastScreen::key_down(bool repeat, bool ended) {
    const bool its_own = std::exchange(typed_, false);
    return ended && !repeat && !its_own;
}

}  // namespace vk::viewer
