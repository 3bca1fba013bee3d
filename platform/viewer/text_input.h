// The window's input method, on only while a program waits at a text
// prompt: there it composes and commits whole words, its candidate list
// opening just below the text cursor. At single keys it is off and never
// fed, so a key acts as a key. SDL then gives no text on X11, so the text
// of a key press is read from the X event itself (key_press_text).
#pragma once

#include <cstdint>
#include <string>

#include "geometry.h"

struct SDL_SysWMmsg;

namespace vk::viewer {

class TextInput {
public:
    // Off until the first follow.
    TextInput();
    TextInput(const TextInput&) = delete;
    TextInput& operator=(const TextInput&) = delete;
    // On while `prompt`, told that the cursor's cell lies at `cursor` (the
    // window's coordinates, in which SDL places the candidate list); off
    // otherwise, a composition still open thrown away. A `fresh` prompt
    // starts it again, clean.
    void follow(bool prompt, bool fresh, const Rect& cursor);
    bool on() const { return on_; }

private:
    void off();
    bool on_ = true;  // SDL's text input starts with its video
    bool x11_ = false;
    Rect cursor_;
};

// The text a key press types, from the X event of an SDL_SYSWMEVENT; ""
// for other events, for keys held with Ctrl, Alt or the logo key, and for
// keys that type none here (the keypad and the named keys come as key
// events, keymap.h).
std::string key_press_text(const SDL_SysWMmsg& m);
// The character of an X keysym in UTF-8, "" for a keysym that is none.
std::string keysym_text(uint32_t keysym);

}  // namespace vk::viewer
