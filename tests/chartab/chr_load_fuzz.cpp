// Fuzzes the roster reader behind chr_load. Any bytes as "chrpara.dat":
// every name 1 to 19 bytes and free of control bytes, and a save of what
// was loaded loads back the same. And
// the same bytes as the damage of one line of the golden roster: no record
// but that line's changes, and a line that is no record any more keeps its
// record as it was and is told by its number.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "chartab/chartab.h"
#include "tests/support/fuzz.h"
#include "tests/support/fuzz_damage.h"

namespace {

using chartab::ch;
using vk_fuzz::check;

void read_from(const std::string& bytes, vk::ItemReader* told = nullptr) {
    std::memset(ch, 0, sizeof ch);
    chartab::ch_default();
    vk::ItemReader in(bytes);
    chartab::roster_read(in);
    if (told) *told = in;
}

bool same(const rpgkit::data& a, const rpgkit::data& b) {
    if (std::strcmp(a.name, b.name) != 0) return false;
    for (int f = 0; f < rpgkit::field_count; ++f)
        if (*rpgkit::fields(a)[f] != *rpgkit::fields(b)[f]) return false;
    return true;
}

void any_bytes(const std::string& input) {
    read_from(input);
    for (int i = 0; i < chartab::roster_size; ++i) {
        const std::size_t n = strnlen(ch[i].name, rpgkit::name_size);
        check(n > 0 && n < rpgkit::name_size, "a name is there and fits its 19 bytes");
        for (std::size_t k = 0; k < n; ++k)
            check(static_cast<uint8_t>(ch[i].name[k]) >= 0x20 && ch[i].name[k] != 0x7F, "a name has no control byte");
    }
    rpgkit::data loaded[chartab::roster_size];
    std::memcpy(loaded, ch, sizeof loaded);
    const std::string saved = chartab::roster_text();
    read_from(saved);
    for (int i = 0; i < chartab::roster_size; ++i) check(same(ch[i], loaded[i]), "a record changed on the round trip");
    check(chartab::roster_text() == saved, "the saved roster saves differently");
}

void damaged_line(const uint8_t* data, std::size_t size) {
    static const std::string golden_file = vk_fuzz::fixture("chrpara.dat");
    static rpgkit::data golden[chartab::roster_size], fresh[chartab::roster_size];
    static const bool ready = [] {
        read_from("");
        std::memcpy(fresh, ch, sizeof fresh);
        read_from(golden_file);
        std::memcpy(golden, ch, sizeof golden);
        return true;
    }();
    (void)ready;
    const vk_fuzz::DamagedFile d =
        vk_fuzz::damage_line(golden_file, data, size, vk_fuzz::word | vk_fuzz::cut | vk_fuzz::extra);
    vk::ItemReader told("");
    read_from(d.text, &told);
    for (int i = 0; i < chartab::roster_size; ++i)
        if (i != d.line) check(same(ch[i], golden[i]), "a damaged line changed another record");
    if (!d.costs) return;
    check(same(ch[d.line], fresh[d.line]), "a damaged line's record keeps what it held");
    bool named = false;
    for (const vk::ItemReader::Damaged& t : told.damages()) named = named || t.line == d.line + 1;
    check(named, "the damaged line is told by its number");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    any_bytes(std::string(reinterpret_cast<const char*>(data), size));
    damaged_line(data, size);
    return 0;
}
