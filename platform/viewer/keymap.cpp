#include "keymap.h"

#include <string>

#include "platform/keys.h"
#include "platform/sjis.h"

namespace vk::viewer {
namespace {

struct Named {
    SDL_Scancode scancode;
    Key key;
};

// Keys without text, and the keypad with its own scan codes.
constexpr Named named[] = {
    {SDL_SCANCODE_ESCAPE, key_escape},       {SDL_SCANCODE_RETURN, key_return},
    {SDL_SCANCODE_KP_ENTER, key_return},     {SDL_SCANCODE_BACKSPACE, key_backspace},
    {SDL_SCANCODE_TAB, key_tab},             {SDL_SCANCODE_UP, key_up},
    {SDL_SCANCODE_LEFT, key_left},           {SDL_SCANCODE_RIGHT, key_right},
    {SDL_SCANCODE_DOWN, key_down},           {SDL_SCANCODE_KP_MINUS, {0x402D, '-'}},
    {SDL_SCANCODE_KP_DIVIDE, {0x412F, '/'}}, {SDL_SCANCODE_KP_7, {0x4237, '7'}},
    {SDL_SCANCODE_KP_8, {0x4338, '8'}},      {SDL_SCANCODE_KP_9, {0x4439, '9'}},
    {SDL_SCANCODE_KP_MULTIPLY, {0x452A, '*'}}, {SDL_SCANCODE_KP_4, {0x4634, '4'}},
    {SDL_SCANCODE_KP_5, {0x4735, '5'}},      {SDL_SCANCODE_KP_6, {0x4836, '6'}},
    {SDL_SCANCODE_KP_PLUS, {0x492B, '+'}},   {SDL_SCANCODE_KP_1, {0x4A31, '1'}},
    {SDL_SCANCODE_KP_2, {0x4B32, '2'}},      {SDL_SCANCODE_KP_3, {0x4C33, '3'}},
    {SDL_SCANCODE_KP_EQUALS, {0x4D3D, '='}}, {SDL_SCANCODE_KP_0, {0x4E30, '0'}},
    {SDL_SCANCODE_KP_COMMA, {0x4F2C, ','}},  {SDL_SCANCODE_KP_PERIOD, {0x502E, '.'}},
};

// The keypad's scan codes are 0x40 and up.
bool on_keypad(Key k) { return k.code >> 8 >= 0x40; }

}  // namespace

std::vector<Key> KeyMap::key_down(const SDL_KeyboardEvent& e) {
    keypad_text_ = 0;
    if (e.keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) return {};
    for (const Named& n : named) {
        if (n.scancode != e.keysym.scancode) continue;
        if (on_keypad(n.key)) keypad_text_ = static_cast<char>(n.key.ch);
        return {n.key};
    }
    return {};
}

std::vector<Key> KeyMap::text(const char* utf8) {
    std::string s(utf8);
    if (keypad_text_ && s.size() == 1 && s[0] == keypad_text_) s.clear();
    keypad_text_ = 0;
    std::vector<Key> keys;
    for (char c : sjis::from_utf8(s)) keys.push_back(key_of_char(static_cast<uint8_t>(c)));
    return keys;
}

}  // namespace vk::viewer
