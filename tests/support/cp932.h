// The byte classes of Shift-JIS as our files hold it (Windows' code page
// 932), written out byte by byte as the tests' own oracle, so that no test
// asks the code under test what a lead byte is. Header only: the fuzz
// harnesses use it too.
//   L  a lead byte, which is a trail byte as well (0x81-0x9F, 0xE0-0xFC)
//   t  a trail byte only (0x40-0x7E, 0x80, 0xA0)
//   k  a half-width katakana, one byte, and a trail byte (0xA1-0xDF)
//   .  none of them
#pragma once

#include <cstdint>

namespace vk_test::cp932 {

inline constexpr char classes[] =
    "................"   // 0x00
    "................"   // 0x10
    "................"   // 0x20
    "................"   // 0x30
    "tttttttttttttttt"   // 0x40
    "tttttttttttttttt"   // 0x50
    "tttttttttttttttt"   // 0x60
    "ttttttttttttttt."   // 0x70: 0x7F is none
    "tLLLLLLLLLLLLLLL"   // 0x80: 0x80 is no lead
    "LLLLLLLLLLLLLLLL"   // 0x90
    "tkkkkkkkkkkkkkkk"   // 0xA0: 0xA0 is no katakana
    "kkkkkkkkkkkkkkkk"   // 0xB0
    "kkkkkkkkkkkkkkkk"   // 0xC0
    "kkkkkkkkkkkkkkkk"   // 0xD0
    "LLLLLLLLLLLLLLLL"   // 0xE0
    "LLLLLLLLLLLLL...";  // 0xF0: 0xFD-0xFF are none
static_assert(sizeof classes == 257);

constexpr bool lead(uint8_t b) { return classes[b] == 'L'; }
constexpr bool trail(uint8_t b) { return classes[b] == 'L' || classes[b] == 't' || classes[b] == 'k'; }
constexpr bool katakana(uint8_t b) { return classes[b] == 'k'; }

}  // namespace vk_test::cp932
