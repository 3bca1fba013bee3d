// The keyboard: SDL's key and text events as the old machine's keys. Named
// keys and the keypad come from key events (by physical key, so the keypad
// gives digits whatever NumLock says); everything printable, typed Japanese
// included, comes from text events as Shift-JIS, a key a character (keys_of_text).
#pragma once

#include <SDL.h>

#include <vector>

#include "platform/device.h"

namespace vk::viewer {

// The keys the window keeps for itself; the programs never see them.
enum class WindowKey { none, full_screen, mute, screenshot };
// Alt+Enter and F11 full screen, F9 the beeper off and on, F12 a screenshot.
WindowKey window_key(const SDL_Keysym& k);

class KeyMap {
public:
    // While a word is `composing` its keys are the input method's: one SDL
    // hands on as well (the input method answered later than SDL waits) is
    // not typed, nor the text that comes with it.
    std::vector<Key> key_down(const SDL_KeyboardEvent& e, bool composing = false);
    // SDL's text: a character Shift-JIS cannot hold (an emoji) is not
    // typed; `refused` then tells so.
    std::vector<Key> text(const char* utf8, bool* refused = nullptr);
    // The text of a key press read from the X event (text_input.h), which
    // comes before the key's own event: never the keypad's duplicate.
    std::vector<Key> key_text(const std::string& utf8, bool* refused = nullptr);

private:
    // A keypad key also sends its digit as text when NumLock is on; that
    // text is the same key again and is dropped.
    char keypad_text_ = 0;
    // The text of a key handed on while composing, which comes next.
    bool swallow_text_ = false;
};

}  // namespace vk::viewer
