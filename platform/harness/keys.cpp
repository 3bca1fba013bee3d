// Keys as the old keyboard gave them: the scan code of the key that types a
// character (shifted characters share their key's code), and named keys.
#include <cstring>

#include "harness.h"
#include "platform/sjis.h"

namespace vk {
namespace {

struct ScanRow {
    uint8_t first_scan;
    const char* keys;     // the characters of the row's keys, left to right
    const char* shifted;  // the same keys with shift (a blank where none)
};

// The main keyboard, row by row (Japanese layout).
constexpr ScanRow rows[] = {
    {0x01, "1234567890-^\\", "!\"#$%&'() =~|"},
    {0x10, "qwertyuiop@[", "QWERTYUIOP`{"},
    {0x1D, "asdfghjkl;:]", "ASDFGHJKL+*}"},
    {0x29, "zxcvbnm,./_", "ZXCVBNM<>?_"},
};

struct Named {
    const char* name;
    Key key;
};

constexpr Named named[] = {
    {"{Up}", {0x3A00, 0x0B}},    {"{Down}", {0x3D00, 0x0A}}, {"{Left}", {0x3B00, 0x08}},
    {"{Right}", {0x3C00, 0x0C}}, {"{Enter}", {0x1C0D, 0x0D}}, {"{Esc}", {0x001B, 0x1B}},
    {"{BS}", {0x0E08, 0x08}},    {"{Space}", {0x3420, 0x20}}, {"{Tab}", {0x0F09, 0x09}},
};

std::size_t utf8_len(uint8_t b) { return b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4; }

}  // namespace

Key key_of_char(uint8_t ch) {
    if (ch == ' ') return {0x3420, ch};
    if (ch == '\r') return {0x1C0D, ch};
    if (ch == '\b') return {0x0E08, ch};
    if (ch == '\t') return {0x0F09, ch};
    if (ch == 0x1B) return {0x001B, ch};
    for (const ScanRow& r : rows) {
        for (const char* set : {r.keys, r.shifted}) {
            if (const char* p = ch ? std::strchr(set, ch) : nullptr)
                return {static_cast<uint16_t>((r.first_scan + (p - set)) << 8 | ch), ch};
        }
    }
    return {ch, ch};  // no key of its own (typed Japanese): the character alone
}

std::vector<Key> parse_keys(std::string_view text) {
    std::vector<Key> keys;
    for (std::size_t i = 0; i < text.size();) {
        bool was_named = false;
        for (const Named& n : named) {
            if (text.substr(i).starts_with(n.name)) {
                keys.push_back(n.key);
                i += std::strlen(n.name);
                was_named = true;
                break;
            }
        }
        if (was_named) continue;
        const auto b = static_cast<uint8_t>(text[i]);
        if (b < 0x80) {
            keys.push_back(key_of_char(b));
            ++i;
            continue;
        }
        const std::size_t n = utf8_len(b);
        for (char c : sjis::from_utf8(text.substr(i, n))) keys.push_back(key_of_char(static_cast<uint8_t>(c)));
        i += n;
    }
    return keys;
}

}  // namespace vk
