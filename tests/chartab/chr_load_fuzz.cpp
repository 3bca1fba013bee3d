// Fuzzes the roster reader behind chr_load with any bytes as
// "chrpara.dat", and checks what it makes of them: every name at most 19
// bytes and cut only on a character boundary, the records taken exactly
// the whole ones at the front of the file, and a save of what was loaded
// loading back the same.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "chartab/chartab.h"
#include "platform/sjis.h"
#include "tests/support/fuzz.h"

namespace {

using chartab::ch;
using vk_fuzz::check;

// The words a whole record starts with, read the way "%s %d ..." reads:
// a name is any run of non-blank bytes, a number an optional sign and at
// least one digit. Stops at the first record that is not whole.
std::vector<std::string> whole_record_names(std::string_view in) {
    std::size_t p = 0;
    auto skip_blanks = [&] {
        while (p < in.size() && std::isspace(static_cast<unsigned char>(in[p]))) ++p;
    };
    auto number = [&] {
        skip_blanks();
        if (p < in.size() && (in[p] == '-' || in[p] == '+')) ++p;
        const std::size_t digits = p;
        while (p < in.size() && std::isdigit(static_cast<unsigned char>(in[p]))) ++p;
        return p > digits;
    };
    std::vector<std::string> names;
    while (names.size() < chartab::roster_size) {
        skip_blanks();
        const std::size_t start = p;
        while (p < in.size() && !std::isspace(static_cast<unsigned char>(in[p]))) ++p;
        const std::string_view word = in.substr(start, p - start);
        if (word.empty() || word[0] == '\0') break;
        bool whole = true;
        for (int n = 0; n <= rpgkit::field_count && whole; ++n) whole = number();  // 22 fields and the check
        if (!whole) break;
        const std::string name(word.substr(0, vk::sjis::fit(word, rpgkit::name_size - 1)));
        names.push_back(name.substr(0, name.find('\0')));
    }
    return names;
}

bool read_from(const std::string& bytes) {
    std::FILE* f = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
    if (f == nullptr) std::abort();
    const bool ok = chartab::roster_read(f);
    std::fclose(f);
    return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;  // fmemopen takes no empty buffer
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::memset(ch, 0, sizeof ch);
    chartab::ch_default();
    check(read_from(input), "a buffer in memory read as unreadable");

    const std::vector<std::string> names = whole_record_names(input);
    for (int i = 0; i < chartab::roster_size; ++i) {
        check(std::memchr(ch[i].name, '\0', rpgkit::name_size) != nullptr &&
                  std::strlen(ch[i].name) <= rpgkit::name_size - 1,
              "a name longer than 19 bytes");
        const std::string want = i < static_cast<int>(names.size()) ? names[i] : std::string("名無し");
        check(want == ch[i].name, "a name other than its word cut on a character boundary");
        if (i >= static_cast<int>(names.size()))
            check(ch[i].hani == 1 && ch[i].tban == 9, "a record not taken changed");
    }

    rpgkit::data loaded[chartab::roster_size];
    std::memcpy(loaded, ch, sizeof loaded);
    const std::string saved = chartab::roster_text();
    std::memset(ch, 0, sizeof ch);
    check(read_from(saved), "the saved roster read as unreadable");
    for (int i = 0; i < chartab::roster_size; ++i) {
        check(std::strcmp(ch[i].name, loaded[i].name) == 0, "a name changed on the round trip");
        const auto got = rpgkit::fields(ch[i]);
        const auto want = rpgkit::fields(loaded[i]);
        for (int f = 0; f < rpgkit::field_count; ++f) check(*got[f] == *want[f], "a number changed on the round trip");
    }
    check(chartab::roster_text() == saved, "the saved roster saves differently");
    return 0;
}
