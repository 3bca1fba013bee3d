// Any bytes as "chrpara.dat". Line by line: each name is the word in the
// file cut to 19 bytes on a character boundary; chr_pload of any line before
// the first bad one brings exactly that line into the slot and leaves `get`;
// past the end the slot keeps its values; and the lines written back as the
// saver writes them load back the same.
#include <cctype>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sjis.h"
#include "rpgkit/roster.h"
#include "tests/rpgkit/fuzz_support.h"

namespace {

using rpgkit_fuzz::check;

bool same_line(const rpgkit::data& a, const rpgkit::data& b) {
    if (std::strcmp(a.name, b.name) != 0) return false;
    for (int k = 0; k < rpgkit::field_count; ++k)
        if (*rpgkit::fields(a)[k] != *rpgkit::fields(b)[k]) return false;
    return true;
}

// The name as the file spells it: the next word from `at`.
std::string_view word_at(std::string_view text, std::size_t at) {
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    std::size_t end = at;
    while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
    return text.substr(at, end - at);
}

std::string roster_line(const rpgkit::data& d) {
    std::string s = d.name;
    for (const int16_t* field : rpgkit::fields(d)) s += " " + std::to_string(*field);
    return s + " " + std::to_string(rpgkit::check_number(d)) + "\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const rpgkit_fuzz::InFolder here;
    rpgkit_fuzz::write_file("chrpara.dat", data, size);
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    std::vector<rpgkit::data> lines;
    rpgkit::Line last = rpgkit::Line::read;
    if (std::FILE* f = std::fopen("chrpara.dat", "rb")) {
        while (lines.size() < 200) {
            const std::string_view word = word_at(text, static_cast<std::size_t>(std::ftell(f)));
            rpgkit::data d{};
            last = rpgkit::chr_read(f, d);
            if (last != rpgkit::Line::read) break;
            const std::string_view kept = word.substr(0, vk::sjis::fit(word, rpgkit::name_size - 1));
            check(std::string_view(d.name) == kept.substr(0, kept.find('\0')),
                  "a name is its word cut to 19 bytes on a character boundary");
            lines.push_back(d);
        }
        std::fclose(f);
    }

    rpgkit::data before{};
    std::strcpy(before.name, "before");
    for (int16_t& g : before.get) g = 77;
    for (std::size_t n = 0; n < lines.size(); n += 1 + n / 4) {
        rpgkit::ch[3] = before;
        rpgkit::chr_pload(static_cast<int16_t>(n), 3);
        check(same_line(rpgkit::ch[3], lines[n]), "chr_pload brings in the line asked for");
        check(rpgkit::ch[3].get[19] == 77, "get is not touched");
    }
    if (last == rpgkit::Line::end && lines.size() < 200) {
        rpgkit::ch[3] = before;
        rpgkit::chr_pload(static_cast<int16_t>(lines.size()), 3);
        check(same_line(rpgkit::ch[3], before), "past the end the slot keeps its values");
    }

    // Written back as the saver writes them; an empty name (a NUL in the
    // file) has no word of its own in that format and is left out.
    std::string saved;
    std::vector<rpgkit::data> kept;
    for (const rpgkit::data& d : lines)
        if (d.name[0] != '\0') {
            saved += roster_line(d);
            kept.push_back(d);
        }
    rpgkit_fuzz::write_file("chrpara.dat", reinterpret_cast<const uint8_t*>(saved.data()), saved.size());
    for (std::size_t n = 0; n < kept.size(); n += 1 + n / 4) {
        rpgkit::chr_pload(static_cast<int16_t>(n), 3);
        check(same_line(rpgkit::ch[3], kept[n]), "a saved roster loads back the same and passes its check");
    }
    return 0;
}
