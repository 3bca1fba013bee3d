// Every key code of the suite: what a key gives to pc98key(0) (`code`, scan
// code high and character low) and to getch (`ch`), as the old keyboard BIOS
// gave them. Programs name them through console.h; the drivers type them.
#pragma once

#include <cstdint>

namespace vk {

struct Key {
    uint16_t code;
    uint8_t ch;
    // A double-byte character typed through the input method is one key:
    // its lead byte in `code` and `ch`, which no program acts on, and its
    // trail byte here, which only the line editor takes. 0 for other keys.
    uint8_t trail = 0;
};

// Keys without a character of their own, and those the programs name. A
// key has one name, and both its codes through it: key_up.code is what
// pc98key(0) gives for the up arrow (0x3A00), key_up.ch what getch gives
// (0x0B), so a program that reads keys one way or the other names the same
// key the same way.
constexpr Key key_up{0x3A00, 0x0B};
constexpr Key key_down{0x3D00, 0x0A};
constexpr Key key_left{0x3B00, 0x08};
constexpr Key key_right{0x3C00, 0x0C};
constexpr Key key_return{0x1C0D, 0x0D};
constexpr Key key_backspace{0x0E08, 0x08};
constexpr Key key_tab{0x0F09, 0x09};
constexpr Key key_escape{0x001B, 0x1B};
constexpr Key key_space{0x3420, 0x20};

// The keypad, with scan codes of its own (0x40 and up): its digits and signs
// are not the main keyboard's keys.
constexpr Key kp_minus{0x402D, '-'};
constexpr Key kp_divide{0x412F, '/'};
constexpr Key kp_7{0x4237, '7'};
constexpr Key kp_8{0x4338, '8'};
constexpr Key kp_9{0x4439, '9'};
constexpr Key kp_multiply{0x452A, '*'};
constexpr Key kp_4{0x4634, '4'};
constexpr Key kp_5{0x4735, '5'};
constexpr Key kp_6{0x4836, '6'};
constexpr Key kp_plus{0x492B, '+'};
constexpr Key kp_1{0x4A31, '1'};
constexpr Key kp_2{0x4B32, '2'};
constexpr Key kp_3{0x4C33, '3'};
constexpr Key kp_equals{0x4D3D, '='};
constexpr Key kp_0{0x4E30, '0'};
constexpr Key kp_comma{0x4F2C, ','};
constexpr Key kp_period{0x502E, '.'};

constexpr bool on_keypad(Key k) { return k.code >> 8 >= 0x40; }

}  // namespace vk
