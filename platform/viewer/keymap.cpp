/*
 * Turns SDL's key and text events into the program's keys without typing one press twice. A key
 * event yields a key only if its scan code is in the table; other characters wait for their text
 * event. key_down leaves two notes for the text that may follow, and text uses them up, so events
 * must be passed on in the order they came.
 */
#include "keymap.h"

#include <string>

#include "platform/display/keyboard.h"
#include "platform/sjis.h"

namespace vk::viewer {
namespace {

struct Named {
    SDL_Scancode scancode;
    Key key;
};

// Keys without text, and the keypad with its own scan codes.
constexpr Named named[] = {
    {SDL_SCANCODE_ESCAPE, key_escape},
    {SDL_SCANCODE_RETURN, key_return},
    {SDL_SCANCODE_KP_ENTER, key_return},
    {SDL_SCANCODE_BACKSPACE, key_backspace},
    {SDL_SCANCODE_TAB, key_tab},
    {SDL_SCANCODE_UP, key_up},
    {SDL_SCANCODE_LEFT, key_left},
    {SDL_SCANCODE_RIGHT, key_right},
    {SDL_SCANCODE_DOWN, key_down},
    {SDL_SCANCODE_KP_MINUS, kp_minus},
    {SDL_SCANCODE_KP_DIVIDE, kp_divide},
    {SDL_SCANCODE_KP_7, kp_7},
    {SDL_SCANCODE_KP_8, kp_8},
    {SDL_SCANCODE_KP_9, kp_9},
    {SDL_SCANCODE_KP_MULTIPLY, kp_multiply},
    {SDL_SCANCODE_KP_4, kp_4},
    {SDL_SCANCODE_KP_5, kp_5},
    {SDL_SCANCODE_KP_6, kp_6},
    {SDL_SCANCODE_KP_PLUS, kp_plus},
    {SDL_SCANCODE_KP_1, kp_1},
    {SDL_SCANCODE_KP_2, kp_2},
    {SDL_SCANCODE_KP_3, kp_3},
    {SDL_SCANCODE_KP_EQUALS, kp_equals},
    {SDL_SCANCODE_KP_0, kp_0},
    {SDL_SCANCODE_KP_COMMA, kp_comma},
    {SDL_SCANCODE_KP_PERIOD, kp_period},
};

// Whether SDL gives a key's text too, right after its key event: a key of a
// character (the keypad's with NumLock), not held with Ctrl.
bool types_text(const SDL_Keysym& k) {
    if (k.mod & KMOD_CTRL) return false;
    if (k.scancode >= SDL_SCANCODE_KP_DIVIDE && k.scancode <= SDL_SCANCODE_KP_PERIOD) return k.mod & KMOD_NUM;
    // Arrows and the like carry the mask bit; Return, Tab, Escape and Backspace lie below the
    // space.
    return !(k.sym & SDLK_SCANCODE_MASK) && k.sym >= ' ' && k.sym != SDLK_DELETE;
}

}  // namespace

WindowKey window_key(const SDL_Keysym& k) {
    const bool alt_enter =
        (k.scancode == SDL_SCANCODE_RETURN || k.scancode == SDL_SCANCODE_KP_ENTER) && (k.mod & KMOD_ALT);
    if (alt_enter || k.scancode == SDL_SCANCODE_F11) return WindowKey::full_screen;
    if (k.scancode == SDL_SCANCODE_F9) return WindowKey::mute;
    if (k.scancode == SDL_SCANCODE_F12) return WindowKey::screenshot;
    return WindowKey::none;
}

std::vector<Key> KeyMap::key_down(const SDL_KeyboardEvent& e, bool composing) {
    // Cleared on each press: without NumLock no text came to use it up, and a later digit would be
    // lost.
    keypad_text_ = 0;
    // Set only when text will follow. An arrow pressed while composing must not leave it set, or
    // the committed word would be dropped.
    swallow_text_ = composing && types_text(e.keysym);
    if (composing) return {};
    if (e.keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) return {};
    for (const Named& n : named) {
        if (n.scancode != e.keysym.scancode) continue;
        // With NumLock, keypad 7 is returned here and the "7" that follows is dropped in text().
        if (on_keypad(n.key)) keypad_text_ = static_cast<char>(n.key.ch);
        return {n.key};
    }
    return {};
}

std::vector<Key> KeyMap::text(const char* utf8, bool* refused) {
    std::string s(utf8);
    if (keypad_text_ && s.size() == 1 && s[0] == keypad_text_) s.clear();
    if (swallow_text_) s.clear();
    keypad_text_ = 0;
    swallow_text_ = false;
    return key_text(s, refused);
}

// Leaves both notes alone, since this text precedes its key event. Characters that cannot be
// converted are counted in `missing`, and the others are still returned.
std::vector<Key> KeyMap::key_text(const std::string& utf8, bool* refused) {
    std::size_t missing = 0;
    const std::string typed = sjis::from_utf8(utf8, {}, missing);
    if (refused) *refused = missing > 0;
    return keys_of_text(typed);
}

}  // namespace vk::viewer
