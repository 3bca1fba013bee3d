// Keys as the old keyboard gave them: the scan code of the key that types a
// character (shifted characters share their key's code).
#include "keyboard.h"

#include <cstring>
#include <initializer_list>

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

}  // namespace vk
