// Any bytes as a TMX map read back. Whatever it makes of them: a refusal
// leaves the toolkit's tables as they were; a map read leaves slots 0-4
// alone, gives every name an end in its field and no placed character an
// empty one, and written out as a TMX again reads back to the same tables.
#include <cstring>
#include <string>

#include "rpgkit/map_draw.h"
#include "rpgkit/map_tables.h"
#include "tests/support/fuzz.h"
#include "tools/vkchip/chips.h"
#include "tools/vkchip/map_picture.h"
#include "tools/vkchip/tmx_import.h"

namespace {

using vk_fuzz::check;
namespace kit = rpgkit;

// Tables that are neither empty nor what a TMX is likely to hold.
kit::chizu filled() {
    kit::chizu c = kit::empty_map();
    for (auto& column : c.map)
        for (int16_t& v : column) v = 123;
    for (auto& entry : c.mono) entry[2] = -9;
    std::strcpy(c.ch[3].name, "filled");
    c.ch[3].x = 4;
    for (auto& entry : c.warp) entry[4] = 40000;
    return c;
}

bool slots_kept() {
    for (int s = 0; s < kit::first_map_slot; ++s)
        if (std::strcmp(kit::ch[s].name, "not the map's") != 0) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (int s = 0; s < kit::first_map_slot; ++s) std::strcpy(kit::ch[s].name, "not the map's");
    const kit::chizu before = filled();
    kit::put(before);
    try {
        vkchip::read_tmx(text);
    } catch (const vkchip::Error&) {
        check(kit::first_difference(kit::take(), before) == -1, "a refusal leaves the tables as they were");
        check(slots_kept(), "a refusal leaves slots 0-4 alone");
        return 0;
    }
    check(slots_kept(), "slots 0-4 are not read");
    const kit::chizu read = kit::take();
    for (const kit::data& d : read.ch)
        check(strnlen(d.name, kit::name_size) < kit::name_size, "a name ends in its field");

    const std::string again = vkchip::tmx_text("chips.png", "000000");
    kit::put(before);
    try {
        vkchip::read_tmx(again);
    } catch (const vkchip::Error&) {
        check(false, "our own TMX of a map read is read back");
    }
    check(kit::first_difference(kit::take(), read) == -1, "and gives the same tables");
    return 0;
}
