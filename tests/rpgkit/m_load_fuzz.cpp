// Any bytes as a map file. Whatever m_load made of it: slots 0-4 are left
// alone, every name ends within its field, what m_save then writes loads back to
// the very same tables, and saving those again gives the same bytes, whose
// first line is 2500 numbers each followed by one blank.
#include <cstring>
#include <string>

#include "rpgkit/map_file.h"
#include "tests/rpgkit/fuzz_support.h"

namespace {

using rpgkit_fuzz::check;
namespace kit = rpgkit;

struct Tables {
    int16_t map[kit::map_size][kit::map_size];
    int16_t mono[kit::mono_count][4];
    kit::data ch[kit::slot_count];
    int16_t map_cr[kit::map_cr_count];
    uint16_t warp[kit::warp_count][5];
};

Tables taken() {
    Tables t;
    std::memcpy(t.map, kit::map, sizeof t.map);
    std::memcpy(t.mono, kit::mono, sizeof t.mono);
    std::memcpy(t.ch, kit::ch, sizeof t.ch);
    std::memcpy(t.map_cr, kit::map_cr, sizeof t.map_cr);
    std::memcpy(t.warp, kit::warp, sizeof t.warp);
    return t;
}

// Every table set from `seed`; names of every length up to 19 bytes.
void fill(int seed) {
    for (int a = 0; a < kit::map_size; ++a)
        for (int b = 0; b < kit::map_size; ++b) kit::map[a][b] = static_cast<int16_t>(seed * 31 + a * 50 + b);
    for (int e = 0; e < kit::mono_count; ++e)
        for (int k = 0; k < 4; ++k) kit::mono[e][k] = static_cast<int16_t>(seed - e * 4 - k);
    for (int s = 0; s < kit::slot_count; ++s) {
        kit::data& d = kit::ch[s];
        d = kit::data{};
        std::memset(d.name, 'a' + seed % 26, static_cast<std::size_t>(1 + s % 19));
        int k = 0;
        for (int16_t* field : kit::fields(d)) *field = static_cast<int16_t>(seed * 7 - s + k++);
        for (int g = 0; g < kit::get_count; ++g) d.get[g] = static_cast<int16_t>(seed + g * s);
    }
    for (int k = 0; k < kit::map_cr_count; ++k) kit::map_cr[k] = static_cast<int16_t>(seed + k);
    for (int e = 0; e < kit::warp_count; ++e)
        for (int k = 0; k < 5; ++k) kit::warp[e][k] = static_cast<uint16_t>(seed * 1000 + e * 5 + k);
}

// Names compared as text: bytes after the NUL are not part of the record.
bool same_slots(const Tables& a, const Tables& b, int from, int to) {
    for (int s = from; s < to; ++s) {
        if (std::strcmp(a.ch[s].name, b.ch[s].name) != 0) return false;
        kit::data x = a.ch[s], y = b.ch[s];
        std::memset(x.name, 0, sizeof x.name);
        std::memset(y.name, 0, sizeof y.name);
        if (std::memcmp(&x, &y, sizeof x) != 0) return false;
    }
    return true;
}

bool same_tables(const Tables& a, const Tables& b) {
    return std::memcmp(a.map, b.map, sizeof a.map) == 0 && std::memcmp(a.mono, b.mono, sizeof a.mono) == 0 &&
           same_slots(a, b, kit::first_map_slot, kit::slot_count) &&
           std::memcmp(a.map_cr, b.map_cr, sizeof a.map_cr) == 0 && std::memcmp(a.warp, b.warp, sizeof a.warp) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const rpgkit_fuzz::InFolder here;
    rpgkit_fuzz::write_file("map7.dat", data, size);
    fill(1);
    const Tables start = taken();
    kit::m_load(7);
    const Tables loaded = taken();
    check(same_slots(loaded, start, 0, kit::first_map_slot), "slots 0-4 are not loaded");
    for (const kit::data& d : loaded.ch)
        check(strnlen(d.name, kit::name_size) < kit::name_size, "a name ends within its field");

    kit::m_save(8);
    const std::string file = rpgkit_fuzz::read_file("map8.dat");
    const std::string first = file.substr(0, file.find('\n'));
    int blanks = 0;
    for (char c : first) blanks += c == ' ';
    check(blanks == 2500 && first.back() == ' ' && first.find("  ") == std::string::npos,
          "the first line is 2500 numbers each followed by one blank");

    fill(2);
    kit::m_load(8);
    check(same_tables(taken(), loaded), "what is saved loads back the same");
    kit::m_save(9);
    check(rpgkit_fuzz::read_file("map9.dat") == file, "saving again writes the same bytes");
    return 0;
}
