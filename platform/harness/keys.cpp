// The keys of a text in vkrun's notation.
#include <cstring>

#include "harness.h"
#include "platform/display/keyboard.h"
#include "platform/sjis.h"

namespace vk {
namespace {

struct Named {
    const char* name;
    Key key;
};

constexpr Named named[] = {
    {"{Up}", key_up},        {"{Down}", key_down},   {"{Left}", key_left},    {"{Right}", key_right},
    {"{Enter}", key_return}, {"{Esc}", key_escape},  {"{BS}", key_backspace}, {"{Space}", key_space},
    {"{Tab}", key_tab},      {"{KP0}", kp_0},        {"{KP1}", kp_1},         {"{KP2}", kp_2},
    {"{KP3}", kp_3},         {"{KP4}", kp_4},        {"{KP5}", kp_5},         {"{KP6}", kp_6},
    {"{KP7}", kp_7},         {"{KP8}", kp_8},        {"{KP9}", kp_9},         {"{KP-}", kp_minus},
    {"{KP/}", kp_divide},    {"{KP*}", kp_multiply}, {"{KP+}", kp_plus},      {"{KP=}", kp_equals},
    {"{KP,}", kp_comma},     {"{KP.}", kp_period},
};

// Judges the length by the first byte alone: 0xE3 is not below 0xE0 but is below 0xF0, so it gives
// 3.
std::size_t utf8_len(uint8_t b) { return b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4; }

}  // namespace

// Both codes must match, since the character alone is ambiguous: {Left} and {BS} both have 0x08 as
// `ch`. A key outside the table gives an empty string.
std::string key_name(Key key) {
    for (const Named& n : named)
        if (n.key.code == key.code && n.key.ch == key.ch) return n.name;
    return "";
}

std::vector<Key> parse_keys(std::string_view text) {
    std::vector<Key> keys;
    for (std::size_t i = 0; i < text.size();) {
        bool was_named = false;
        // Names are tried before single characters, so "{Up}" is one key; a brace that opens no
        // known name falls through and is typed as itself.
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
        // A sequence cut off by the end of the text is passed on short, as substr stops there; i
        // then lies past the size, which ends the loop.
        for (const Key& k : keys_of_text(sjis::from_utf8(text.substr(i, n)))) keys.push_back(k);
        i += n;
    }
    return keys;
}

}  // namespace vk
