// The main keyboard's keys: the scan code of the key that types a character.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/keycodes.h"

namespace vk {

// The key of one character code, with the scan code of the main keyboard's
// key that types it; a character without a key of its own (typed Japanese)
// comes with scan code 0.
Key key_of_char(uint8_t ch);
// The keys of typed Shift-JIS text, a key a character: a double-byte one
// is its lead byte's key carrying the trail byte (Key::trail), so a
// program reading single keys never takes its trail byte for a letter.
// The window's text input and vkrun's Japanese both type through here.
std::vector<Key> keys_of_text(std::string_view sjis);

}  // namespace vk
