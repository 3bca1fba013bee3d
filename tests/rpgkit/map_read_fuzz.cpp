// Any bytes as a map file, read back as the editor reads it. Whatever it
// makes of them: what nothing could be read from leaves the tables as they
// were; otherwise the tables are what m_load reads over an empty map,
// whole is every item read, slots 0-4 and names keep to their places, and
// the map saved then reads back whole and the same, and saves again to the
// same bytes.
#include <cstring>
#include <string>

#include "rpgkit/map_tables.h"
#include "tests/rpgkit/fuzz_support.h"

namespace {

using rpgkit_fuzz::check;
namespace kit = rpgkit;
namespace me = rpgkit;

// Tables that are neither empty nor anything a file is likely to hold.
me::chizu filled() {
    me::chizu c = me::empty_map();
    for (auto& column : c.map)
        for (int16_t& v : column) v = 123;
    for (auto& entry : c.mono) entry[1] = -7;
    for (int s = 0; s < me::map_slots; ++s) {
        std::strcpy(c.ch[s].name, "filled");
        c.ch[s].hp = static_cast<int16_t>(s);
    }
    for (auto& entry : c.warp) entry[4] = 40000;
    return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const rpgkit_fuzz::InFolder here;
    rpgkit_fuzz::write_file("map7.dat", data, size);
    for (int s = 0; s < kit::first_map_slot; ++s) std::strcpy(kit::ch[s].name, "not the map's");
    const me::chizu before = filled();
    me::put(before);
    const me::MapRead r = me::load_map(7);
    check(r.how != me::Reading::missing, "a file that is there is not missing");
    for (int s = 0; s < kit::first_map_slot; ++s)
        check(std::strcmp(kit::ch[s].name, "not the map's") == 0, "slots 0-4 are not read");
    const me::chizu read = me::take();
    if (r.how == me::Reading::unreadable) {
        check(me::first_difference(read, before) == -1, "nothing read leaves the tables as they were");
        return 0;
    }
    check((r.how == me::Reading::whole) == (r.first_unread == me::map_items), "whole is every item read");
    check(r.first_unread > 0 && r.first_unread <= me::map_items, "something was read");
    for (const kit::data& d : read.ch)
        check(strnlen(d.name, kit::name_size) < kit::name_size, "a name ends in its field");

    me::put(me::empty_map());
    kit::m_load(7);
    check(me::first_difference(me::take(), read) == -1, "the tables are what m_load reads over an empty map");
    me::put(read);
    kit::m_save(8);
    const std::string saved = rpgkit_fuzz::read_file("map8.dat");
    me::put(before);
    check(me::load_map(8).how == me::Reading::whole, "what is saved reads back whole");
    check(me::first_difference(me::take(), read) == -1, "what is saved reads back the same");
    kit::m_save(9);
    check(rpgkit_fuzz::read_file("map9.dat") == saved, "saving again writes the same bytes");
    return 0;
}
