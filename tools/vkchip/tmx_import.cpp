/*
 * Turns the text of a Tiled map back into the toolkit's global map tables, and those into a map
 * file. tmx_to_map hands the text to read_tmx, which checks the map's shape and tilesets, empties
 * the tables and fills them from the tile layer, the object layers and the properties that keep
 * what Tiled cannot show. The tables are shared, so read_tmx copies them before it changes them
 * and puts the copy back when reading fails. tmx_to_map then has the toolkit's own saver write the
 * file in a scratch folder.
 */
#include "tools/vkchip/tmx_import.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "platform/files.h"
#include "platform/sjis.h"
#include "rpgkit/chips.h"
#include "rpgkit/map_draw.h"
#include "rpgkit/map_tables.h"
#include "tools/vkchip/chips.h"
#include "tools/vkchip/map_picture.h"
#include "tools/vkchip/scratch.h"

namespace vkchip {

namespace kit = rpgkit;

namespace {

std::string cell_text(int a, int b) { return "(" + std::to_string(a) + ", " + std::to_string(b) + ")"; }

// Whole numbers separated by blanks or commas; Error unless there are `n`.
std::vector<long> numbers(const std::string& text, std::size_t n, const std::string& what) {
    std::vector<long> out;
    const char* p = text.c_str();
    for (;;) {
        while (*p == ' ' || *p == ',' || *p == '\n' || *p == '\r' || *p == '\t') ++p;
        if (*p == '\0') break;
        char* end = nullptr;
        // strtol leaves errno alone when it succeeds, so an error left from an earlier call would
        // look like an overflow here unless it is cleared.
        errno = 0;
        const long v = std::strtol(p, &end, 10);
        // No digits leaves end at p, and a number too large for a long sets errno. Of "12x" the 12
        // is taken, and the next turn finds no digits at "x" and throws.
        if (end == p || errno != 0)
            throw Error(what + ": \"" + text.substr(0, 40) + "\" is not " + std::to_string(n) + " whole numbers");
        out.push_back(v);
        p = end;
    }
    // This check lets callers index the result up to n without testing its size.
    if (out.size() != n)
        throw Error(what + ": " + std::to_string(out.size()) + " numbers where " + std::to_string(n) + " belong");
    return out;
}

// Takes both the signed and the unsigned reading of 16 bits, as the tables hold both kinds. 40000
// becomes -25536 here, and a caller that casts it to uint16_t, as the warps do, has 40000 again.
int16_t as16(long v, const std::string& what) {
    if (v < -32768 || v > 65535) throw Error(what + ": " + std::to_string(v) + " does not fit 16 bits");
    return static_cast<int16_t>(static_cast<uint16_t>(v));
}

// The properties of an element by name, each name once.
struct Properties {
    std::vector<std::pair<std::string, std::string>> all;
    // The first entry of that name wins. The pointer leads into this object's own list, so it
    // lasts no longer than the object and must not be kept across an addition.
    const std::string* find(const std::string& name) const {
        for (const auto& [n, v] : all)
            if (n == name) return &v;
        return nullptr;
    }
    // For properties a map cannot do without; `of` names their owner in the message.
    const std::string& need(const std::string& name, const std::string& of) const {
        if (const std::string* v = find(name)) return *v;
        throw Error(of + ": no property \"" + name + "\"");
    }
};

// An element with no properties gives an empty list, not an error, because a missing child in
// pugixml is a null node without children. The callers decide through find or need whether a name
// may be absent.
Properties properties(const pugi::xml_node& n) {
    Properties p;
    for (const pugi::xml_node& q : n.child("properties").children("property")) {
        // A long value may stand as the element's text instead.
        const pugi::xml_attribute value = q.attribute("value");
        p.all.emplace_back(q.attribute("name").value(), value ? value.value() : q.text().get());
    }
    return p;
}

// An object's cell: its top left corner in pixels, to the nearest cell
// (Tiled moves objects by pixels unless snapping is on).
// A place a record's 16-bit x or y cannot hold is 0 here, and refused by
// the caller.
int to_cell(const pugi::xml_node& o, const char* axis) {
    // Adding a half before rounding down picks the nearest cell: x = 23 gives 1.94 and so cell 1,
    // x = 24 gives 2.0 and so cell 2, and x = -9 gives cell -1.
    const double cell = std::floor(o.attribute(axis).as_double() / chip_side + 0.5);
    // The range is tested before the cast, since converting a double that is infinite or too large
    // for an int is undefined.
    return std::isfinite(cell) && cell >= -32768 && cell <= 32767 ? static_cast<int>(cell) : 0;
}

// Repeats to_cell's sum because to_cell's 0 is ambiguous: it may be the first column or row, or a
// place that could not be counted.
bool placeable(const pugi::xml_node& o) {
    for (const char* axis : {"x", "y"}) {
        const double cell = std::floor(o.attribute(axis).as_double() / chip_side + 0.5);
        if (!std::isfinite(cell) || cell < -32768 || cell > 32767) return false;
    }
    return true;
}

// May be called before the object's place has been checked, so its message can show 0 for a
// coordinate out of range.
std::string object_text(const pugi::xml_node& o, const char* layer) {
    return std::string("object \"") + o.attribute("name").value() + "\" of the layer " + layer + " at " +
           cell_text(to_cell(o, "x"), to_cell(o, "y"));
}

// The object's kind: "type" in Tiled 1.8 and before, "class" from 1.9 on.
std::string kind_of(const pugi::xml_node& o) {
    // With neither attribute the kind is an empty string, which matches no kind the callers ask
    // for.
    const pugi::xml_attribute t = o.attribute("type");
    return t ? t.value() : o.attribute("class").value();
}

void check_tilesets(const pugi::xml_node& map) {
    // chip_of relies on this: it turns tile numbers into chips by the two fixed first tiles alone,
    // so a tileset numbered otherwise would give wrong chips.
    for (const pugi::xml_node& t : map.children("tileset")) {
        const std::string name = t.attribute("name").value();
        const int first = t.attribute("firstgid").as_int();
        const bool ours =
            (first == cells_gid && name == "c_chip") || (first == figures_gid && name == "c_chip_figures");
        // Tested before the name and sizes, because a reference to an outside tileset carries only
        // its first tile and source, and the message below would then show an empty name.
        if (t.attribute("source"))
            throw Error(std::string("the tileset ") + t.attribute("source").value() +
                        " is kept in a file of its own; only the chip sheet inside the map is read");
        // An attribute that is absent reads as 0 and so fails these comparisons.
        if (!ours || t.attribute("tilecount").as_int() != kit::chip_count || t.attribute("columns").as_int() != 16 ||
            t.attribute("tilewidth").as_int() != chip_side || t.attribute("tileheight").as_int() != chip_side)
            throw Error("the tileset \"" + name + "\" (first tile " + std::to_string(first) +
                        ") is not the chip sheet vkchip tmx writes (c_chip from tile 1, c_chip_figures from 257)");
    }
}

// The chip of a tile number (gid) of either tileset, or -1 for none (0).
int chip_of(unsigned long gid, int a, int b) {
    if (gid == 0) return -1;
    // Both tilesets show the same sheet, so a cell painted from either gives the same chip: tiles
    // 3 and 259 are both tile 2 counted from 0.
    const unsigned long tile = gid >= static_cast<unsigned long>(figures_gid) ? gid - figures_gid : gid - cells_gid;
    // The last tile is 257 + 256 - 1 = 512. Tiled marks a turned or mirrored tile in the high bits
    // of its number, so such a tile lands far above this.
    if (gid > static_cast<unsigned long>(figures_gid + kit::chip_count - 1))
        throw Error("the cell " + cell_text(a, b) + " of the layer map holds tile " + std::to_string(gid) +
                    ", which is no chip of the bank (or one turned or mirrored)");
    // Tile 2 is column 2 of the top row, and 2 % 16 * 16 + 2 / 16 = 32 is the chip at the top of
    // column 2.
    return tile_of(static_cast<int>(tile));  // the same exchange of column and row both ways
}

void read_cells(const pugi::xml_node& layer, const Properties& props) {
    const pugi::xml_node data = layer.child("data");
    if (std::string(data.attribute("encoding").value()) != "csv" || data.attribute("compression"))
        throw Error("the layer map is not written as CSV (Tiled: Map > Map Properties > Tile Layer Format)");
    const std::string text = data.text().get();
    std::vector<unsigned long> gids;
    for (const char* p = text.c_str(); *p;) {
        while (*p == ' ' || *p == ',' || *p == '\n' || *p == '\r' || *p == '\t') ++p;
        if (!*p) break;
        char* end = nullptr;
        // A number too large comes back as the largest unsigned long, which chip_of later refuses.
        gids.push_back(std::strtoul(p, &end, 10));
        if (end == p)
            throw Error("the layer map holds \"" + std::string(p).substr(0, 10) + "\", which is no tile number");
        p = end;
    }
    if (gids.size() != static_cast<std::size_t>(map_cells * map_cells))
        throw Error("the layer map holds " + std::to_string(gids.size()) + " cells, not 50 x 50");
    // Cells whose chip lies outside the bank show no tile; the map's
    // property keeps their numbers.
    std::vector<int> outside(map_cells * map_cells, 0);
    // Kept apart from the numbers, since a stored 0 could not tell a listed cell from one that was
    // not.
    std::vector<bool> listed(map_cells * map_cells, false);
    if (const std::string* odd = props.find("cells_outside_bank")) {
        // Entries are joined by commas, so there is one more entry than commas: "3 4 300, 5 6 -1"
        // has one comma, two entries and 2 x 3 = 6 numbers. The other list properties are counted
        // the same way.
        const std::size_t n = std::count(odd->begin(), odd->end(), ',') + 1;
        const std::vector<long> v = numbers(*odd, 3 * n, "the property cells_outside_bank");
        for (std::size_t i = 0; i < v.size(); i += 3) {
            if (!kit::on_map(static_cast<int>(v[i]), static_cast<int>(v[i + 1])))
                throw Error("the property cells_outside_bank names the cell " +
                            cell_text(static_cast<int>(v[i]), static_cast<int>(v[i + 1])) + ", which is off the map");
            // Both lists run row by row like the layer's text, so cell (3, 2) is at 2 x 50 + 3 =
            // 103, while the toolkit's map is indexed by column first.
            outside[v[i + 1] * map_cells + v[i]] = as16(v[i + 2], "the property cells_outside_bank");
            listed[v[i + 1] * map_cells + v[i]] = true;
        }
    }
    for (int b = 0; b < map_cells; ++b)
        for (int a = 0; a < map_cells; ++a) {
            const int chip = chip_of(gids[b * map_cells + a], a, b);
            // A painted tile comes before the property, so a cell listed as outside the bank takes
            // the new chip once someone has painted over it. Only an empty cell falls back on the
            // listed number.
            if (chip >= 0) kit::map[a][b] = static_cast<int16_t>(chip);
            else if (listed[b * map_cells + a]) kit::map[a][b] = static_cast<int16_t>(outside[b * map_cells + a]);
            else throw Error("the cell " + cell_text(a, b) + " of the layer map holds no tile");
        }
}

void read_characters(const pugi::xml_node& group) {
    std::set<int> slots;
    for (const pugi::xml_node& o : group.children()) {
        // A group can hold other elements, such as its own properties; these are passed over.
        if (std::string(o.name()) != "object") continue;
        const std::string where = object_text(o, "characters");
        if (kind_of(o) != "character") throw Error(where + " is no character");
        if (!placeable(o)) throw Error(where + " stands where no cell can be counted");
        const Properties p = properties(o);
        const long slot = numbers(p.need("slot", where), 1, where + ", its slot")[0];
        // The range must be checked before the slot indexes the character table below.
        if (slot < kit::first_map_slot || slot >= kit::slot_count)
            throw Error(where + ": slot " + std::to_string(slot) + " is none of the map's slots 5-24");
        if (!slots.insert(static_cast<int>(slot)).second)
            throw Error(where + ": slot " + std::to_string(slot) + " holds another character already");
        const std::vector<long> f = numbers(p.need("fields", where), kit::field_count, where + ", its fields");
        const std::vector<long> g = numbers(p.need("get", where), kit::get_count, where + ", its get");
        kit::data& d = kit::ch[slot];
        // Start from an empty record, so that the test for a placed character rests on the name
        // just read and on nothing the slot held before.
        d = kit::data{};
        std::size_t missing = 0;
        const std::string name = vk::sjis::from_utf8(o.attribute("name").value(), "?", missing);
        if (missing > 0) throw Error(where + ": its name has characters Shift-JIS does not hold");
        // The buffer's size is passed along, as the name in the map may be longer than the
        // record's field.
        vk::sjis::name_into(name, d.name, sizeof d.name);
        if (!kit::placed(d)) throw Error(where + ": a character needs a name");
        int k = 0;
        // The numbers are matched to fields by order alone, the order in which slot_fields writes
        // them, so both sides must go through kit::fields.
        for (int16_t* field : kit::fields(d)) *field = as16(f[k++], where);
        for (int i = 0; i < kit::get_count; ++i) d.get[i] = as16(g[i], where);
        // Where the object stands now is where the character stands.
        d.x = static_cast<int16_t>(to_cell(o, "x"));
        d.y = static_cast<int16_t>(to_cell(o, "y"));
    }
}

// The warp entries in use that mark no cell, from the map's property.
void read_unmarked_warps(const Properties& props, std::set<int>& entries) {
    if (const std::string* off = props.find("warps_off_map")) {
        const std::size_t n = std::count(off->begin(), off->end(), ',') + 1;
        const std::vector<long> v = numbers(*off, 6 * n, "the property warps_off_map");
        for (std::size_t i = 0; i < v.size(); i += 6) {
            // The set is shared with read_warps, so an entry listed here and also drawn as an
            // object is refused there. The range is tested first, and only a valid number enters
            // the set.
            if (v[i] < 0 || v[i] >= kit::warp_count || !entries.insert(static_cast<int>(v[i])).second)
                throw Error("the property warps_off_map names warp " + std::to_string(v[i]) + " wrongly or twice");
            // Each group is the entry and its five numbers: "3 0 0 7 8 2" fills warp 3 with 0 0 7
            // 8 2.
            for (int k = 0; k < 5; ++k) kit::warp[v[i]][k] = static_cast<uint16_t>(as16(v[i + 1 + k], "warps_off_map"));
        }
    }
}

void read_warps(const pugi::xml_node& group, std::set<int>& entries) {
    for (const pugi::xml_node& o : group.children()) {
        if (std::string(o.name()) != "object") continue;
        const std::string where = object_text(o, "warps");
        if (kind_of(o) != "warp") throw Error(where + " is no warp point");
        const Properties p = properties(o);
        const long e = numbers(p.need("entry", where), 1, where + ", its entry")[0];
        if (e < 0 || e >= kit::warp_count) throw Error(where + ": entry " + std::to_string(e) + " is none of 0-19");
        if (!entries.insert(static_cast<int>(e)).second)
            throw Error(where + ": warp " + std::to_string(e) + " is there twice");
        const std::vector<long> v = numbers(p.need("numbers", where), 5, where + ", its numbers");
        for (int k = 0; k < 5; ++k) kit::warp[e][k] = static_cast<uint16_t>(as16(v[k], where));
        const int a = to_cell(o, "x"), b = to_cell(o, "y");
        if (!kit::on_map(a, b)) throw Error(where + ": a warp point's object stands on a cell of the map");
        // The first two numbers are the warp's own cell, so the object's place replaces them and a
        // warp dragged in Tiled moves. The other three stay as the property gave them.
        kit::warp[e][0] = static_cast<uint16_t>(a);
        kit::warp[e][1] = static_cast<uint16_t>(b);
    }
}

void read_idle_slots(const Properties& props) {
    const std::string* idle = props.find("slots_not_placed");
    if (!idle) return;
    // One group is the slot number, then the record's fields, then its get numbers, as tmx_text
    // writes them.
    constexpr std::size_t per = 1 + kit::field_count + kit::get_count;
    const std::size_t n = std::count(idle->begin(), idle->end(), ',') + 1;
    const std::vector<long> v = numbers(*idle, per * n, "the property slots_not_placed");
    for (std::size_t i = 0; i < v.size(); i += per) {
        // Needs the characters to be in the tables already, or a slot used by both would pass as
        // free and have its numbers overwritten.
        if (v[i] < kit::first_map_slot || v[i] >= kit::slot_count || kit::placed(kit::ch[v[i]]))
            throw Error("the property slots_not_placed names slot " + std::to_string(v[i]) + ", which is not free");
        kit::data& d = kit::ch[v[i]];
        std::size_t k = i + 1;
        for (int16_t* field : kit::fields(d)) *field = as16(v[k++], "slots_not_placed");
        for (int16_t& g : d.get) g = as16(v[k++], "slots_not_placed");
    }
}

}  // namespace

// A quick look, not a parse: map_command uses it to decide whether an existing file may be
// replaced. A text that does not begin with the XML declaration is no TMX map here, even if Tiled
// would open it.
bool is_tmx(std::string_view text) { return text.starts_with("<?xml") && text.find("<map ") != text.npos; }

void read_tmx(std::string_view text) {
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size());
    // The messages thrown from here on do not name the file; tmx_to_map puts its name in front.
    if (!parsed)
        throw Error(std::string("is no XML: ") + parsed.description() + " at byte " + std::to_string(parsed.offset));
    const pugi::xml_node map = doc.child("map");
    if (!map) throw Error("is no TMX map: it has no <map>");
    // Later steps count on these sizes: cells are indexed as 50 x 50, and object places are
    // divided by 16 pixels.
    if (std::string(map.attribute("orientation").value()) != "orthogonal" ||
        map.attribute("width").as_int() != map_cells || map.attribute("height").as_int() != map_cells ||
        map.attribute("tilewidth").as_int() != chip_side || map.attribute("tileheight").as_int() != chip_side ||
        map.attribute("infinite").as_int() != 0) {
        // A size the map does not give shows as "?".
        const auto given = [&map](const char* name) {
            const pugi::xml_attribute a = map.attribute(name);
            return std::string(a ? a.value() : "?");
        };
        throw Error("is a map of " + given("width") + " x " + given("height") + " tiles of " + given("tilewidth") +
                    " x " + given("tileheight") +
                    " pixels; a map of the family is 50 x 50 of 16 x 16, "
                    "orthogonal and not infinite");
    }
    check_tilesets(map);
    const Properties props = properties(map);

    // Taken after the checks above, which leave the tables alone, and before the first change to
    // them.
    const kit::chizu before = kit::take();
    try {
        kit::chizu empty{};
        // Slots and warps the map does not mention must end up empty, not keep what an earlier map
        // left in them.
        kit::put(empty);
        const std::vector<long> cr = numbers(props.need("map_cr", "the map"), kit::map_cr_count, "the property map_cr");
        for (int k = 0; k < kit::map_cr_count; ++k) kit::map_cr[k] = as16(cr[k], "the property map_cr");
        const std::vector<long> mono = numbers(props.need("mono", "the map"), kit::mono_count * 4, "the property mono");
        // Four numbers to an entry: k = 6 goes to entry 1, number 2. The commas tmx_text puts
        // between entries count as blanks to numbers().
        for (int k = 0; k < kit::mono_count * 4; ++k) kit::mono[k / 4][k % 4] = as16(mono[k], "the property mono");
        bool cells = false;
        std::set<int> warp_entries;
        // Read ahead of the layers, so that a warp object with the same entry is the one reported
        // as a duplicate.
        read_unmarked_warps(props, warp_entries);
        for (const pugi::xml_node& n : map.children()) {
            const std::string tag = n.name(), name = n.attribute("name").value();
            if (tag == "properties" || tag == "tileset" || tag == "editorsettings") continue;
            if (tag == "layer" && name == "map") {
                read_cells(n, props);
                cells = true;
            } else if (tag == "layer" && (name == "feet" || name == "heads")) {
                // Drawn from the characters; what stands there comes from the objects.
            } else if (tag == "objectgroup" && name == "characters") {
                read_characters(n);
            } else if (tag == "objectgroup" && name == "warps") {
                read_warps(n, warp_entries);
            } else {
                // An unknown layer is an error, since what was drawn on it would otherwise be lost
                // without a word.
                throw Error("the " + tag + " \"" + name +
                            "\" is none the family's map holds (the tile layers map, feet and heads, the object layers "
                            "characters and warps)");
            }
        }
        if (!cells) throw Error("it has no tile layer map, the map's cells");
        // Waits until the loop is done, because the object layers may come in any order.
        read_idle_slots(props);
    } catch (...) {
        // Reading changes the tables as it goes, so a failure halfway would leave a mixture of two
        // maps without this.
        kit::put(before);
        throw;
    }
}

void tmx_to_map(const std::string& tmx_file, const std::string& map_file) {
    const vk::Loaded in = vk::load_file(tmx_file);
    if (!in.found) throw Error(tmx_file + ": " + in.why);
    try {
        read_tmx(in.bytes);
    } catch (const Error& e) {
        throw Error(tmx_file + ": " + e.what());
    }
    // The map file as m_save writes it, made in a scratch folder; an
    // existing target must be a map (or empty), never another file.
    std::string bytes, old;
    {
        // Loaded before the scratch folder becomes the current one, as a relative name would
        // otherwise be looked up there.
        const vk::Loaded target = vk::load_file(map_file);
        if (target.found) old = target.bytes;
        // Trying the old file with load_map below overwrites the tables, so the map just read is
        // set aside here and put back before saving.
        const kit::chizu read = kit::take();
        const Scratch here;
        if (!old.empty()) {
            if (!vk::replace_file("map0.dat", old)) throw Error("cannot write to the scratch folder");
            if (kit::load_map(0).how != kit::Reading::whole)
                throw Error(map_file + ": is there and is not a map file; give another name or remove it first");
        }
        kit::put(read);
        // Saved as map 1 while the old file is map 0, so if nothing is written, map1.dat is
        // missing and the old bytes cannot pass for the new map.
        kit::m_save(1);
        const vk::Loaded made = vk::load_file("map1.dat");
        if (!made.found) throw Error("cannot write to the scratch folder");
        bytes = made.bytes;
    }
    // The block above has ended, so the user's folder is current again and a relative name leads
    // to the right place. The target is replaced only once the whole map has been made.
    if (!vk::replace_file(map_file, bytes)) throw Error(map_file + ": cannot be written");
}

}  // namespace vkchip
