// The keyboard's codes: what a key gives to pc98key(0) and to getch.
#pragma once

#include <cstdint>

#include "console.h"
#include "screen.h"

namespace vk {

// Keys without a character of their own, and those the programs name.
constexpr Key key_up{KEY_UP, CH_UP};
constexpr Key key_down{KEY_DOWN, CH_DOWN};
constexpr Key key_left{KEY_LEFT, CH_LEFT};
constexpr Key key_right{KEY_RIGHT, CH_RIGHT};
constexpr Key key_return{0x1C0D, 0x0D};
constexpr Key key_backspace{0x0E08, 0x08};
constexpr Key key_tab{0x0F09, 0x09};
constexpr Key key_escape{0x001B, 0x1B};
constexpr Key key_space{0x3420, 0x20};

// The key of one character code, with the scan code of the main keyboard's
// key that types it; a character without a key of its own (typed Japanese)
// comes with scan code 0.
Key key_of_char(uint8_t ch);

}  // namespace vk
