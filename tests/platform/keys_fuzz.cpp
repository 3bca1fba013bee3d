// Any text as vkrun's key notation: it never gives more keys than bytes, a
// double-byte character is one key that carries its trail byte, and the
// keys written back in the notation read as the same keys (unless
// one is a plain '{', which the notation cannot tell from a name's start).
#include <string>
#include <string_view>

#include "platform/harness/harness.h"
#include "platform/sjis.h"
#include "tests/support/cp932.h"
#include "tests/support/fuzz.h"

namespace {

bool same(const vk::Key& a, const vk::Key& b) { return a.code == b.code && a.ch == b.ch && a.trail == b.trail; }

// The notation of keys: a name, a plain character, or Japanese in UTF-8.
std::string notation(const std::vector<vk::Key>& keys) {
    std::string text;
    for (const vk::Key& k : keys) {
        if (const std::string name = vk::key_name(k); !name.empty()) {
            text += name;
        } else if (k.ch < 0x80) {
            text += static_cast<char>(k.ch);
        } else {
            std::string sjis(1, static_cast<char>(k.ch));
            if (k.trail) sjis += static_cast<char>(k.trail);
            text += vk::sjis::to_utf8(sjis);
        }
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using vk_fuzz::check;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<vk::Key> keys = vk::parse_keys(text);
    check(keys.size() <= size, "no more keys than bytes");
    for (const vk::Key& k : keys) {
        if ((k.code & 0xFF) != 0)
            check((k.code & 0xFF) == k.ch, "a key with a character carries it in its code's low byte");
        if (k.trail != 0)
            check(k.code == k.ch && vk_test::cp932::lead(k.ch) && vk_test::cp932::trail(k.trail),
                  "a double-byte character is a key of no scan code: its lead byte, carrying its trail byte");
        else check(!vk_test::cp932::lead(k.ch), "a lead byte never comes without its trail byte");
    }
    for (const vk::Key& k : keys)
        if (k.ch == '{') return 0;
    const std::vector<vk::Key> again = vk::parse_keys(notation(keys));
    check(again.size() == keys.size(), "keys written back read as as many keys");
    for (std::size_t i = 0; i < keys.size(); ++i)
        check(same(again[i], keys[i]), "keys written back read as the same keys");
    return 0;
}
