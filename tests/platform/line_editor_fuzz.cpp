// Any keys typed into the line editor, read as words and 16-bit numbers:
// a word is never empty, holds no blank or control byte, fits its field and
// never splits a character; a number prompt that gets no number keeps its
// value; the screen's cells stay paired. Input: the first byte picks the
// kinds of read (one bit each), the rest are keys (0x7F the up arrow).
#include <cstring>

#include "platform/console.h"
#include "platform/display/keyboard.h"
#include "platform/sjis.h"
#include "tests/support/cp932.h"
#include "tests/support/fuzz_screen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using vk_fuzz::check;
    vk::Device& d = vk_fuzz::run().device();
    if (size == 0) return 0;
    vk::flush_keys(d);
    vk::clrscr();
    std::vector<vk::Key> keys;
    for (std::size_t i = 1; i < size && keys.size() < vk::key_capacity - 1; ++i) {
        if (data[i] == 0x7F || data[i] == '\r') {
            keys.push_back(data[i] == 0x7F ? vk::key_up : vk::key_return);
            continue;
        }
        // A lead and a trail byte are one typed character, as the drivers type it.
        const std::size_t n =
            vk_test::cp932::lead(data[i]) && i + 1 < size && vk_test::cp932::trail(data[i + 1]) ? 2 : 1;
        keys.push_back(vk::keys_of_text({reinterpret_cast<const char*>(data + i), n})[0]);
        i += n - 1;
    }
    check(vk::push_keys(d, keys.data(), keys.size()), "the keys fit the queue");
    try {
        for (unsigned kinds = data[0] | 0x100u;; kinds = kinds >> 1 | (kinds & 1) << 8) {
            vk::gotoxy(1 + (kinds & 0x3F), 1 + kinds % 25);
            if (kinds & 1) {
                char word[20];
                check(vk::scanf("%s", word) == 1, "a word is read");
                const std::size_t n = std::strlen(word);
                check(n > 0 && n < sizeof word, "a word is there and fits its field");
                for (std::size_t i = 0; i < n; ++i) {
                    const auto b = static_cast<uint8_t>(word[i]);
                    check(b > 0x20 && b != 0x7F, "a word has no blank or control byte");
                    if (vk_test::cp932::lead(b))
                        check(i + 1 < n && vk_test::cp932::trail(static_cast<uint8_t>(word[++i])),
                              "a word never splits a character");
                }
            } else {
                int16_t v = 1234;
                if (vk::scanf("%d", &v) == 0) check(v == 1234, "no number keeps the value");
            }
            vk_fuzz::check_cells(d);
        }
    } catch (const vk::OutOfKeys&) {}
    vk_fuzz::check_cells(d);
    return 0;
}
