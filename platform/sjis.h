// Shift-JIS, the text encoding of everything the programs hold and store.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vk::sjis {

// First byte of a two-byte character.
inline bool is_lead(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
inline bool is_trail(uint8_t b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }
// The bytes of the character at `i` of `s`: 2 for a lead byte with a byte
// after it, else 1.
inline std::size_t char_len(std::string_view s, std::size_t i) {
    return is_lead(static_cast<uint8_t>(s[i])) && i + 1 < s.size() ? 2 : 1;
}

// Conversions through iconv (CP932); a byte that does not convert becomes
// U+FFFD going out and is dropped coming in.
std::string to_utf8(std::string_view sjis);
std::string from_utf8(std::string_view utf8);
// The same, each character that Shift-JIS cannot hold (an emoji) becoming
// `stand_in` (nothing, when it is empty) and counted in `missing`.
std::string from_utf8(std::string_view utf8, std::string_view stand_in, std::size_t& missing);
// The Unicode code point of one character (a byte, or lead << 8 | trail);
// 0 when it has none.
uint32_t to_unicode(uint16_t code);
// The length in bytes of the longest prefix of `s`, at most `limit` bytes,
// that does not split a two-byte character.
std::size_t fit(std::string_view s, std::size_t limit);
// A word taken as a name: its control bytes (below 0x20, and 0x7F) dropped,
// since a name is printed on the screen, where an escape would act and a
// NUL end it early; then cut to at most `limit` bytes by fit.
std::string name_of(std::string_view word, std::size_t limit);
// The same into a name field of `size` bytes (at least 1), NUL ended.
void name_into(std::string_view word, char* name, std::size_t size);

}  // namespace vk::sjis
