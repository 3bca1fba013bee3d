// The main keyboard's keys: the scan code of the key that types a character.
#pragma once

#include <cstdint>

#include "platform/keycodes.h"

namespace vk {

// The key of one character code, with the scan code of the main keyboard's
// key that types it; a character without a key of its own (typed Japanese)
// comes with scan code 0.
Key key_of_char(uint8_t ch);

}  // namespace vk
