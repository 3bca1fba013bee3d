// Shift-JIS (CP932, with the Windows extensions our files use) to Unicode
// and back by table, for a C library whose iconv has no CP932 (the
// browser's). The tables are made at build time from the desktop's iconv
// (cp932gen), so both convert alike; a test holds them to it over every code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/display/glyphs/table.h"

namespace vk::cp932 {

constexpr uint16_t none = 0xFFFF;  // no character: U+FFFF is none in CP932

// The code point of each one-byte code, and of each two-byte one in the
// glyph table's slots (glyphs::full_slot).
extern const uint16_t single_table[256];
extern const uint16_t pair_table[glyphs::full_count];
// Every code point the conversion into CP932 takes, with its code (a byte,
// or lead << 8 | trail), sorted by code point.
struct Reverse {
    uint16_t unicode;
    uint16_t code;
};
extern const Reverse reverse_table[];
extern const std::size_t reverse_count;
// The code points the conversion takes and drops, giving no bytes (the
// tag characters): ranges, first and last.
struct Dropped {
    uint32_t first, last;
};
extern const Dropped dropped_table[];
extern const std::size_t dropped_count;

// As vk::sjis's conversions: a character that does not convert becomes
// U+FFFD going out, and coming in is `stand_in`, counted in `missing`.
uint32_t to_unicode(uint16_t code);
std::string to_utf8(std::string_view sjis);
std::string from_utf8(std::string_view utf8, std::string_view stand_in, std::size_t& missing);

}  // namespace vk::cp932
