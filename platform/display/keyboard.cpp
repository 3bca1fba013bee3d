// Keys as the old keyboard gave them: the scan code of the key that types a
// character (shifted characters share their key's code).
#include "keyboard.h"

#include <cstring>
#include <initializer_list>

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

}  // namespace

Key key_of_char(uint8_t ch) {
    for (const Key& k : {key_space, key_return, key_backspace, key_tab, key_escape})
        if (ch == k.ch) return k;
    for (const ScanRow& r : rows) {
        for (const char* set : {r.keys, r.shifted}) {
            if (const char* p = ch ? std::strchr(set, ch) : nullptr)
                return {static_cast<uint16_t>((r.first_scan + (p - set)) << 8 | ch), ch};
        }
    }
    return {ch, ch};  // no key of its own (typed Japanese): the character alone
}

std::vector<Key> keys_of_text(std::string_view sjis) {
    std::vector<Key> keys;
    for (std::size_t i = 0; i < sjis.size(); ++i) {
        const auto b = static_cast<uint8_t>(sjis[i]);
        Key k = key_of_char(b);
        if (sjis::is_lead(b) && i + 1 < sjis.size() && sjis::is_trail(static_cast<uint8_t>(sjis[i + 1])))
            k.trail = static_cast<uint8_t>(sjis[++i]);
        keys.push_back(k);
    }
    return keys;
}

}  // namespace vk
