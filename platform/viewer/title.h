// The window's title, by the title's one rule, weightiest first: a held
// close, what the programs have it say (a held quit key, a failure, a kept
// copy, a save), for two seconds after F9 or F12 what the key did, then the
// running program's name, marked "* " while it holds unsaved edits.
#pragma once

#include <cstdint>
#include <string>

#include "platform/device.h"

namespace vk::viewer {

class Title {
public:
    // Shows `what` beside the name from `now` for notice_ns.
    void notice(const std::string& what, uint64_t now);
    // With `held`, a close is held. `now` on the screen's clock.
    std::string text(Device& d, bool held, uint64_t now) const;
    // When the title next changes by itself (a notice ends); 0 for never.
    uint64_t next_change(Device& d, uint64_t now) const;

private:
    // What the programs have it say, read again only once they told it
    // more or one of them ended.
    const ProgramNotice& theirs(Device& d) const;
    std::string notice_;
    uint64_t until_ = 0;
    mutable ProgramNotice theirs_;
    mutable uint32_t told_seen_ = 0, depth_seen_ = 0;
    mutable bool read_ = false;
};

// A close request (the close button, a logout, SIGTERM) while an editor
// holds edits it has not saved is held once, and a second one ends the
// programs without saving. The requests of one logout (a signal to each
// process within moments) count as one; a key typed, or the edits saved,
// lets the next request be held again.
class CloseHold {
public:
    enum class By { button, signal };
    static constexpr uint64_t together_ns = 1'000'000'000;
    // Whether the request closes the window now.
    bool request(By by, bool unsaved, uint64_t now);
    void release() { held_ = false; }
    bool held() const { return held_; }

private:
    bool held_ = false;
    uint64_t last_signal_ns_ = 0;
};

// The creator's last screen stays until a key: a new press, not the repeat
// of one held since, nor the press the creator itself took just before it
// ended (SDL hands an X11 key press on twice, its text first, and the
// creator may end between the two).
class LastScreen {
public:
    // A press's text went to the creator.
    void typed() { typed_ = true; }
    // A key press; whether it takes the last screen away, the creator having `ended`.
    bool key_down(bool repeat, bool ended);

private:
    bool typed_ = false;
};

}  // namespace vk::viewer
