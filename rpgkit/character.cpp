// The word and number readers the family's files share, and the names of
// its readable default lists.
#include "rpgkit/character.h"

#include <cctype>
#include <string>

#include "platform/sjis.h"

namespace rpgkit {

bool scan_name(std::FILE* f, char* name, std::size_t size) {
    int c;
    do c = std::fgetc(f);
    while (c != EOF && std::isspace(c));
    if (c == EOF) return false;
    // One byte more than is kept tells whether the last kept byte starts a
    // character that the cut would split.
    std::string word;
    for (; c != EOF && !std::isspace(c); c = std::fgetc(f))
        if (word.size() < size) word.push_back(static_cast<char>(c));
    if (c != EOF) std::ungetc(c, f);
    const std::size_t keep = vk::sjis::fit(word, size - 1);
    word.copy(name, keep);
    name[keep] = '\0';
    return true;
}

const char* list_name(std::string_view utf8, char* name, std::size_t size) {
    const std::string sjis = vk::sjis::from_utf8(utf8);
    if (vk::sjis::to_utf8(sjis) != utf8) return "the name has a character Shift-JIS lacks";
    if (sjis.size() >= size) return "the name is longer than 19 bytes in Shift-JIS";
    sjis.copy(name, sjis.size());
    name[sjis.size()] = '\0';
    return nullptr;
}

bool scan_number(std::FILE* f, int16_t& value) {
    int c;
    do c = std::fgetc(f);
    while (c != EOF && std::isspace(c));
    const bool minus = c == '-';
    if (c == '-' || c == '+') c = std::fgetc(f);
    if (c == EOF || !std::isdigit(c)) {
        if (c != EOF) std::ungetc(c, f);
        return false;
    }
    // Digit by digit modulo 2^16: the low 16 bits of a number of any length,
    // where a wide read would overflow.
    uint16_t low = 0;
    for (; c != EOF && std::isdigit(c); c = std::fgetc(f)) low = static_cast<uint16_t>(low * 10u + (c - '0'));
    if (c != EOF) std::ungetc(c, f);
    value = static_cast<int16_t>(minus ? static_cast<uint16_t>(0u - low) : low);
    return true;
}

}  // namespace rpgkit
