/*
 * Converts text between Shift-JIS bytes and UTF-8 through lookup tables. Towards Unicode, a single
 * byte indexes one table and a pair goes through its glyph slot to another. Back again, each UTF-8
 * character is decoded strictly, then looked up by code point. What has no mapping is replaced,
 * and the conversion goes on.
 */
#include <algorithm>

#include "platform/sjis.h"
#include "platform/utf8.h"
#include "table.h"

namespace vk::cp932 {
namespace {

// The code point of one UTF-8 character of `n` bytes, or -1 for a malformed
// one (a stray or missing continuation byte, an overlong form, a
// surrogate, past U+10FFFF), as a strict decoder refuses them.
long decode(std::string_view s) {
    const auto b = [&](std::size_t i) { return static_cast<uint8_t>(s[i]); };
    const std::size_t n = s.size();
    if (n == 1) return b(0) < 0x80 ? b(0) : -1;
    static constexpr uint8_t lead_bits[] = {0, 0, 0x1F, 0x0F, 0x07};
    static constexpr uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    // The lead byte must announce exactly n bytes, so a character cut off by the end of the text
    // is refused here.
    if ((n == 2 && (b(0) & 0xE0) != 0xC0) || (n == 3 && (b(0) & 0xF0) != 0xE0) || (n == 4 && (b(0) & 0xF8) != 0xF0))
        return -1;
    uint32_t cp = b(0) & lead_bits[n];
    for (std::size_t i = 1; i < n; ++i) {
        if ((b(i) & 0xC0) != 0x80) return -1;
        // Six bits from each continuation byte: E3 81 82 gives 3, then 0xC1, then 0x3042.
        cp = cp << 6 | (b(i) & 0x3F);
    }
    // The least value for the length catches overlong forms: C0 80 decodes to 0, below 0x80.
    if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
    return static_cast<long>(cp);
}

bool dropped(long cp) {
    for (std::size_t i = 0; i < dropped_count; ++i)
        if (cp >= static_cast<long>(dropped_table[i].first) && cp <= static_cast<long>(dropped_table[i].last))
            return true;
    return false;
}

std::size_t utf8_len(uint8_t b) { return b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4; }

}  // namespace

uint32_t to_unicode(uint16_t code) {
    // A negative slot means no such pair; it must not index the table.
    const int slot = code > 0xFF ? glyphs::full_slot(code) : -1;
    const uint16_t u = code <= 0xFF ? single_table[code] : slot >= 0 ? pair_table[slot] : none;
    return u == none ? 0 : u;
}

std::string to_utf8(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        // A length of 2 must mean the second byte lies within s, as it is read unchecked below.
        const std::size_t n = sjis::char_len(s, i);
        const uint16_t code =
            n == 1 ? static_cast<uint8_t>(s[i])
                   : static_cast<uint16_t>(static_cast<uint8_t>(s[i]) << 8 | static_cast<uint8_t>(s[i + 1]));
        const int slot = n == 2 ? glyphs::full_slot(code) : -1;
        const uint16_t u = n == 1 ? single_table[code] : slot >= 0 ? pair_table[slot] : none;
        out += utf8_of(u == none ? 0xFFFD : u);
        i += n;
    }
    return out;
}

std::string from_utf8(std::string_view s, std::string_view stand_in, std::size_t& missing) {
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = std::min(utf8_len(static_cast<uint8_t>(s[i])), s.size() - i);
        const long cp = decode(s.substr(i, n));
        const Reverse* end = reverse_table + reverse_count;
        // The search needs reverse_table sorted by rising code point. A malformed character's -1
        // lands on the first entry, hence the cp >= 0 test below.
        const Reverse* r = std::lower_bound(reverse_table, end, cp,
                                            [](const Reverse& e, long c) { return static_cast<long>(e.unicode) < c; });
        i += n;
        if (cp >= 0 && dropped(cp)) continue;  // taken, giving no bytes
        if (cp >= 0 && r != end && r->unicode == cp) {
            // Lead byte first: 0x82A0 goes out as 82 A0, a code up to 0xFF as one byte.
            if (r->code > 0xFF) out += static_cast<char>(r->code >> 8);
            out += static_cast<char>(r->code & 0xFF);
        } else {
            out += stand_in;
            // Added to, never reset here: the caller sets the starting count.
            ++missing;
        }
    }
    return out;
}

}  // namespace vk::cp932
