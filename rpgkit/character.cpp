// The word and number readers the family's files share, and the names of
// its readable default lists.
#include "rpgkit/character.h"

#include <string>

#include "platform/sjis.h"

namespace rpgkit {

bool scan_name(vk::ItemReader& in, char* name, std::size_t size) {
    std::string_view word;
    if (!in.word(word)) return false;
    const std::string kept = vk::sjis::name_of(word, size - 1);
    kept.copy(name, kept.size());
    name[kept.size()] = '\0';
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

bool scan_number(vk::ItemReader& in, int16_t& value) {
    std::string_view digits;
    if (!in.number(digits)) return false;
    value = vk::low_16_bits(digits);
    return true;
}

Record read_record(vk::ItemReader& in, char* name, std::size_t size, std::span<int16_t* const> numbers,
                   int16_t& check) {
    const auto damage = [&](std::string_view why) {
        return in.damaged(why) == vk::ItemReader::Damage::this_record ? Record::damaged : Record::damaged_before;
    };
    in.start_record();
    if (!scan_name(in, name, size)) return Record::end;
    // An empty name would be saved as no word at all and put every later
    // item of the file one place off.
    if (name[0] == '\0') return damage("its name is empty once its control bytes are dropped");
    for (int16_t* number : numbers)
        if (!scan_number(in, *number)) return damage({});
    return scan_number(in, check) ? Record::whole : damage({});
}

}  // namespace rpgkit
