// One map's tables as a value, compared item by item in the file's order,
// and a map file read back through m_load.
#include "rpgkit/map_tables.h"

#include <cstdio>
#include <cstring>

#include "platform/files.h"
#include "platform/language.h"

namespace rpgkit {

namespace kit = rpgkit;

chizu take() {
    chizu c;
    std::memcpy(c.map, kit::map, sizeof c.map);
    std::memcpy(c.mono, kit::mono, sizeof c.mono);
    std::memcpy(c.ch, kit::ch + first_map_slot, sizeof c.ch);
    std::memcpy(c.map_cr, kit::map_cr, sizeof c.map_cr);
    std::memcpy(c.warp, kit::warp, sizeof c.warp);
    return c;
}

void put(const chizu& c) {
    std::memcpy(kit::map, c.map, sizeof c.map);
    std::memcpy(kit::mono, c.mono, sizeof c.mono);
    std::memcpy(kit::ch + first_map_slot, c.ch, sizeof c.ch);
    std::memcpy(kit::map_cr, c.map_cr, sizeof c.map_cr);
    std::memcpy(kit::warp, c.warp, sizeof c.warp);
}

chizu empty_map() {
    chizu c{};
    for (auto& column : c.map)
        for (int16_t& v : column) v = plain_cell;
    return c;
}

namespace {

// Calls f(item, same) for each item of the two maps in the file's order
// until f returns true; the item's number where it stopped, else -1.
template <class F>
int each_item(const chizu& a, const chizu& b, F f) {
    int item = 0;
    for (int y = 0; y < map_size; ++y)
        for (int x = 0; x < map_size; ++x, ++item)
            if (f(a.map[x][y] == b.map[x][y])) return item;
    for (int e = 0; e < kit::mono_count; ++e)
        for (int k = 0; k < 4; ++k, ++item)
            if (f(a.mono[e][k] == b.mono[e][k])) return item;
    for (int s = 0; s < map_slots; ++s) {
        if (f(std::strncmp(a.ch[s].name, b.ch[s].name, kit::name_size) == 0)) return item;
        ++item;
        const auto fa = kit::fields(a.ch[s]), fb = kit::fields(b.ch[s]);
        for (int k = 0; k < kit::field_count; ++k, ++item)
            if (f(*fa[k] == *fb[k])) return item;
        for (int g = 0; g < kit::get_count; ++g, ++item)
            if (f(a.ch[s].get[g] == b.ch[s].get[g])) return item;
    }
    for (int k = 0; k < kit::map_cr_count; ++k, ++item)
        if (f(a.map_cr[k] == b.map_cr[k])) return item;
    for (int e = 0; e < kit::warp_count; ++e)
        for (int k = 0; k < 5; ++k, ++item)
            if (f(a.warp[e][k] == b.warp[e][k])) return item;
    return -1;
}

// Differs from the empty map in every item, so that what a read leaves
// alone over this and over the empty map tells the items it did not read.
chizu other_than_empty() {
    chizu c;
    for (auto& column : c.map)
        for (int16_t& v : column) v = plain_cell + 1;
    for (auto& entry : c.mono)
        for (int16_t& v : entry) v = 1;
    for (data& d : c.ch) {
        d = data{};
        std::strcpy(d.name, "?");
        for (int16_t* field : kit::fields(d)) *field = 1;
        for (int16_t& g : d.get) g = 1;
    }
    for (int16_t& v : c.map_cr) v = 1;
    for (auto& entry : c.warp)
        for (uint16_t& v : entry) v = 1;
    return c;
}

}  // namespace

int first_difference(const chizu& a, const chizu& b) {
    return each_item(a, b, [](bool same) { return !same; });
}

std::string item_name(int item) {
    char text[40];
    constexpr int cells = map_size * map_size, things = kit::mono_count * 4,
                  slot_items = 1 + kit::field_count + kit::get_count, slots = map_slots * slot_items;
    if (item < cells) {
        std::snprintf(text, sizeof text, _("マス(%d,%d)"), item % map_size, item / map_size);
    } else if ((item -= cells) < things) {
        std::snprintf(text, sizeof text, _("物 %d"), item / 4);
    } else if ((item -= things) < slots) {
        std::snprintf(text, sizeof text, _("人物 %d"), first_map_slot + item / slot_items);
    } else if ((item -= slots) < kit::map_cr_count) {
        std::snprintf(text, sizeof text, _("数 %d"), item);
    } else {
        item -= kit::map_cr_count;
        std::snprintf(text, sizeof text, _("ワープ %d"), item / 5);
    }
    return text;
}

std::string map_file_name(int16_t number) { return "map" + std::to_string(number) + ".dat"; }

MapRead load_map(int16_t number) {
    const std::string name = map_file_name(number);
    // Told apart here, for the editor's own message: m_load only beeps.
    const vk::Loaded file = vk::load_file(name);
    if (file.missing) return {Reading::missing, 0};
    if (!file.found) return {Reading::unreadable, 0};

    // m_load leaves every item it does not find as it was: read over two
    // maps that differ in every item, the items it read are those that
    // came out the same.
    const chizu before = take();
    put(other_than_empty());
    kit::m_load(number);
    const chizu over_other = take();
    put(empty_map());
    kit::m_load(number);
    const int first_unread = first_difference(take(), over_other);
    if (first_unread == 0) {
        put(before);
        return {Reading::unreadable, 0};
    }
    if (first_unread > 0) return {Reading::damaged, first_unread};
    return {Reading::whole, map_items};
}

}  // namespace rpgkit
