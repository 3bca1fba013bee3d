/*
 * Cuts Shift-JIS text to a byte limit between characters, names being filtered first.
 */
#include "sjis.h"

namespace vk::sjis {

std::size_t fit(std::string_view s, std::size_t limit) {
    std::size_t i = 0;
    while (i < s.size()) {
        const std::size_t n = char_len(s, i);
        // With limit 3, two two-byte characters stop at 2.
        if (i + n > limit) break;
        i += n;
    }
    return i;
}

std::string name_of(std::string_view word, std::size_t limit) {
    std::string name;
    // Valid trail bytes survive: none is below 0x40 or equal to 0x7F.
    for (const char c : word)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) name += c;
    name.resize(fit(name, limit));
    return name;
}

void name_into(std::string_view word, char* name, std::size_t size) {
    // The byte held back takes the NUL.
    const std::string kept = name_of(word, size - 1);
    kept.copy(name, kept.size());
    name[kept.size()] = '\0';
}

}  // namespace vk::sjis
