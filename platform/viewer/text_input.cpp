#include "text_input.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>

#include "platform/utf8.h"

namespace vk::viewer {

TextInput::TextInput() {
    const char* driver = SDL_GetCurrentVideoDriver();
    x11_ = driver && std::strcmp(driver, "x11") == 0;
    off();
}

void TextInput::follow(bool prompt, bool fresh, const Rect& cursor) {
    if (on_ && (!prompt || fresh)) off();
    if (!prompt) return;
    if (!on_) {
        if (x11_) SDL_EventState(SDL_SYSWMEVENT, SDL_DISABLE);
        SDL_StartTextInput();
        on_ = true;
        cursor_ = {};
    }
    if (cursor == cursor_) return;
    cursor_ = cursor;
    SDL_Rect r{cursor.x, cursor.y, cursor.w, cursor.h};
    SDL_SetTextInputRect(&r);
}

void TextInput::off() {
    // Stopping resets the input method: a word still open goes with it.
    SDL_StopTextInput();
    on_ = false;
    // X11 feeds the input method whenever SDL's text events are on, so
    // they stay off and a key's text is read from its X event instead. On
    // Wayland the compositor carries the input method (its text-input
    // protocol), which stopping turns off, and SDL's own text of a key is
    // wanted still.
    if (x11_) SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    else SDL_EventState(SDL_TEXTINPUT, SDL_ENABLE);
}

std::string key_press_text(const SDL_SysWMmsg& m) {
    if (m.subsystem != SDL_SYSWM_X11 || m.msg.x11.event.type != KeyPress) return "";
    XKeyEvent key = m.msg.x11.event.xkey;
    if (key.state & (ControlMask | Mod1Mask | Mod4Mask)) return "";
    char text[8];
    KeySym sym = NoSymbol;
    XLookupString(&key, text, sizeof text, &sym, nullptr);  // the keysym with Shift and the locks applied
    return keysym_text(static_cast<uint32_t>(sym));
}

std::string keysym_text(uint32_t k) {
    if ((k >= 0x20 && k <= 0x7E) || (k >= 0xA0 && k <= 0xFF)) return utf8_of(k);  // Latin-1
    if (k >= 0x4A1 && k <= 0x4DF) return utf8_of(0xFF61 + (k - 0x4A1));           // kana: the half-width katakana
    if (k >= 0x1000100 && k <= 0x110FFFF) return utf8_of(k - 0x1000000);          // any other character
    return "";
}

}  // namespace vk::viewer
