// A map drawn by the map editor's own cell drawing on the tool's screen,
// read back a quarter at a time, and the same map written for Tiled.
#include "tools/vkchip/map_picture.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/sjis.h"
#include "rpgkit/chips.h"
#include "rpgkit/map_draw.h"
#include "rpgkit/map_tables.h"
#include "tools/vkchip/palette.h"
#include "tools/vkchip/scratch.h"
#include "tools/vkchip/sheet_png.h"
#include "tools/vkchip/tmx_import.h"

namespace vkchip {

namespace kit = rpgkit;
namespace fs = std::filesystem;

namespace {

std::string read_all(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    if (!in) throw Error(name + ": " + std::strerror(errno));
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) throw Error(name + ": cannot be read");
    return bytes;
}

// A new file, an empty one, or one of the kind written: a slip of the
// command line never replaces a bank or a map with a picture.
void check_target(const std::string& name, bool (*is_kind)(std::string_view), const char* kind) {
    if (const std::string no = vk::not_a_file(name); !no.empty()) throw Error(no);
    std::error_code ec;
    if (fs::exists(name, ec) && fs::file_size(name, ec) > 0 && !is_kind(read_all(name)))
        throw Error(name + ": is there and is not " + kind + "; give another name or remove it first");
}

void write(const std::string& name, std::string_view contents) {
    if (const vk::Saved saved = vk::replace_file(name, contents); !saved) throw Error(saved.failure);
}

// The bank onto the tool's chip sheet and the map into the toolkit's
// tables, by the loaders the editor uses.
void load(const std::string& map_file, std::string_view bank, const std::string& bank_file) {
    if (bank_chips(bank.size()) != rpg_chips)
        throw Error(bank_file + ": " + std::to_string(bank.size()) + " bytes is not the 256 chips (" +
                    std::to_string(rpg_chips * record_size()) + " bytes) of the RPG family's bank");
    try {
        bank_to_sheet(bank, Layout::sheet);  // each record a 16x16 picture, or an Error that names it
    } catch (const Error& e) {
        throw Error(bank_file + ": " + e.what());
    }
    const std::string map_bytes = read_all(map_file);
    const Scratch here;
    if (!vk::replace_file("c_chip.c16", bank) || !vk::replace_file("map0.dat", map_bytes))
        throw Error("cannot write to the scratch folder");
    kit::image_alloc();
    kit::c_load();
    kit::put(kit::empty_map());
    const kit::MapRead read = kit::load_map(0);
    if (read.how == kit::Reading::damaged)
        throw Error(map_file + ": the map breaks off after " + std::to_string(read.first_unread) + " of its " +
                    std::to_string(kit::map_items) + " items");
    if (read.how != kit::Reading::whole) throw Error(map_file + ": is no map file");
}

// The toolkit's map drawn a quarter at a time (400 x 400 pixels fit the
// screen) and read back.
Sheet draw() {
    constexpr int quarter = map_cells / 2;
    Sheet sheet{map_side, map_side, std::vector<uint8_t>(static_cast<std::size_t>(map_side) * map_side)};
    for (int top = 0; top < map_cells; top += quarter)
        for (int left = 0; left < map_cells; left += quarter) {
            for (int b = top; b < top + quarter; ++b)
                for (int a = left; a < left + quarter; ++a) kit::masu(a, b, a - left, b - top, false);
            for (int y = 0; y < quarter * chip_side; ++y)
                for (int x = 0; x < quarter * chip_side; ++x)
                    sheet.pixels[static_cast<std::size_t>(top * chip_side + y) * map_side + left * chip_side + x] =
                        static_cast<uint8_t>(vk::getpixel(x, y));
        }
    return sheet;
}

// Text as XML takes it: the five special characters as entities, and
// characters XML 1.0 has no place for (control bytes in a name) as U+FFFD.
std::string xml(std::string_view utf8) {
    std::string out;
    for (char c : utf8) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') out += "\xEF\xBF\xBD";
                else out += c;
        }
    }
    return out;
}

std::string numbers(const int16_t* v, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += (i ? " " : "") + std::to_string(v[i]);
    return s;
}

std::string property(const std::string& name, const std::string& value, const char* indent) {
    return std::string(indent) + "<property name=\"" + name + "\" value=\"" + xml(value) + "\"/>\n";
}

// One tile layer of 50 x 50 tiles, `gid(a, b)` the tile of cell (a, b)
// counted from 1, 0 none.
template <class Gid>
std::string tile_layer(int id, const char* name, Gid gid) {
    std::string s = " <layer id=\"" + std::to_string(id) + "\" name=\"" + name +
                    "\" width=\"50\" height=\"50\">\n  <data encoding=\"csv\">\n";
    for (int b = 0; b < map_cells; ++b) {
        for (int a = 0; a < map_cells; ++a) {
            s += std::to_string(gid(a, b));
            if (a < map_cells - 1 || b < map_cells - 1) s += ',';
        }
        s += '\n';
    }
    return s + "</data>\n </layer>\n";
}

int gid(int chip) { return chip >= 0 && chip < kit::chip_count ? cells_gid + tile_of(chip) : 0; }
int figure_gid(int chip) { return chip >= 0 && chip < kit::chip_count ? figures_gid + tile_of(chip) : 0; }

// A record's 22 numbers, in the map file's order.
std::string slot_fields(const kit::data& d) {
    std::string fields;
    for (const int16_t* f : kit::fields(d)) fields += (fields.empty() ? "" : " ") + std::to_string(*f);
    return fields;
}

// The chip each character shows on the cell: the feet (or a one-cell
// character whole) on its own cell, the head on the cell above. The later
// slot is drawn over the earlier, so it is the one kept.
void figures(int (&feet)[map_cells][map_cells], int (&heads)[map_cells][map_cells]) {
    for (int s = kit::first_map_slot; s < kit::slot_count; ++s) {
        const kit::data& d = kit::ch[s];
        if (!kit::placed(d) || !kit::on_map(d.x, d.y)) continue;
        feet[d.x][d.y] = figure_gid(d.saiz == 1 ? d.chr : d.chr + 1);
        if (d.saiz != 1 && d.y > 0) heads[d.x][d.y - 1] = figure_gid(d.chr);
    }
}

std::string object(int id, const std::string& name, const char* type, int a, int b, const std::string& properties) {
    return "  <object id=\"" + std::to_string(id) + "\" name=\"" + xml(name) + "\" type=\"" + type + "\" x=\"" +
           std::to_string(a * chip_side) + "\" y=\"" + std::to_string(b * chip_side) +
           "\" width=\"16\" height=\"16\">\n   <properties>\n" + properties + "   </properties>\n  </object>\n";
}

}  // namespace

std::string tmx_text(const std::string& tileset, const std::string& background) {
    std::string mono;
    for (int e = 0; e < kit::mono_count; ++e) mono += (e ? ", " : "") + numbers(kit::mono[e], 4);
    // What the layers and objects do not show: cells whose chip is outside
    // the bank, warp entries in use that mark no cell, and slots whose
    // character is not placed but whose numbers are not all 0.
    std::string odd_cells, unmarked_warps, idle_slots;
    for (int b = 0; b < map_cells; ++b)
        for (int a = 0; a < map_cells; ++a)
            if (gid(kit::map[a][b]) == 0)
                odd_cells += (odd_cells.empty() ? "" : ", ") + std::to_string(a) + " " + std::to_string(b) + " " +
                             std::to_string(kit::map[a][b]);
    for (int e = 0; e < kit::warp_count; ++e) {
        const uint16_t* w = kit::warp[e];
        if (kit::marked(e) || (w[0] | w[1] | w[2] | w[3] | w[4]) == 0) continue;
        std::string values = std::to_string(e);
        for (int k = 0; k < 5; ++k) values += " " + std::to_string(w[k]);
        unmarked_warps += (unmarked_warps.empty() ? "" : ", ") + values;
    }
    const kit::data none{};
    for (int slot = kit::first_map_slot; slot < kit::slot_count; ++slot) {
        const kit::data& d = kit::ch[slot];
        if (kit::placed(d) || (slot_fields(d) == slot_fields(none) &&
                               numbers(d.get, kit::get_count) == numbers(none.get, kit::get_count)))
            continue;
        idle_slots += (idle_slots.empty() ? "" : ", ") + std::to_string(slot) + " " + slot_fields(d) + " " +
                      numbers(d.get, kit::get_count);
    }
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    s += "<map version=\"1.8\" orientation=\"orthogonal\" renderorder=\"right-down\" width=\"50\" height=\"50\" "
         "tilewidth=\"16\" tileheight=\"16\" infinite=\"0\" backgroundcolor=\"#" +
         background + "\" nextlayerid=\"6\" nextobjectid=\"%NEXT%\">\n";
    s += " <properties>\n" + property("map_cr", numbers(kit::map_cr, kit::map_cr_count), "  ") +
         property("mono", mono, "  ");
    if (!odd_cells.empty()) s += property("cells_outside_bank", odd_cells, "  ");
    if (!unmarked_warps.empty()) s += property("warps_off_map", unmarked_warps, "  ");
    if (!idle_slots.empty()) s += property("slots_not_placed", idle_slots, "  ");
    s += " </properties>\n";
    // The cells are drawn opaque, as the editor draws them; only the
    // characters' chips see through colour 0.
    s += " <tileset firstgid=\"" + std::to_string(cells_gid) +
         "\" name=\"c_chip\" tilewidth=\"16\" tileheight=\"16\" tilecount=\"256\" columns=\"16\">\n  <image source=\"" +
         xml(tileset) + "\" width=\"256\" height=\"256\"/>\n </tileset>\n";
    s += " <tileset firstgid=\"" + std::to_string(figures_gid) +
         "\" name=\"c_chip_figures\" tilewidth=\"16\" tileheight=\"16\" tilecount=\"256\" columns=\"16\">\n  <image "
         "source=\"" +
         xml(tileset) + "\" trans=\"" + background + "\" width=\"256\" height=\"256\"/>\n </tileset>\n";
    s += tile_layer(1, "map", [](int a, int b) { return gid(kit::map[a][b]); });
    int feet[map_cells][map_cells] = {}, heads[map_cells][map_cells] = {};
    figures(feet, heads);
    s += tile_layer(2, "feet", [&](int a, int b) { return feet[a][b]; });
    s += tile_layer(3, "heads", [&](int a, int b) { return heads[a][b]; });

    int id = 1;
    s += " <objectgroup id=\"4\" name=\"characters\">\n";
    for (int slot = kit::first_map_slot; slot < kit::slot_count; ++slot) {
        kit::data& d = kit::ch[slot];
        if (!kit::placed(d)) continue;
        s += object(id++, vk::sjis::to_utf8(d.name), "character", d.x, d.y,
                    property("slot", std::to_string(slot), "    ") + property("fields", slot_fields(d), "    ") +
                        property("get", numbers(d.get, kit::get_count), "    "));
    }
    s += " </objectgroup>\n <objectgroup id=\"5\" name=\"warps\">\n";
    for (int e = 0; e < kit::warp_count; ++e) {
        const uint16_t* w = kit::warp[e];
        if (!kit::marked(e)) continue;
        std::string values;
        for (int k = 0; k < 5; ++k) values += (k ? " " : "") + std::to_string(w[k]);
        s += object(id++, "warp " + std::to_string(e), "warp", w[0], w[1],
                    property("entry", std::to_string(e), "    ") + property("numbers", values, "    "));
    }
    s += " </objectgroup>\n</map>\n";
    s.replace(s.find("%NEXT%"), 6, std::to_string(id));
    return s;
}

void map_command(const std::string& name, const std::vector<std::string>& files) {
    const std::string &map_file = files[0], &bank_file = files[1], &palette_file = files[2], &out = files[3];
    const std::string bank = read_all(bank_file);
    Palette palette;
    try {
        palette = read_palette_text(read_all(palette_file));
    } catch (const Error& e) {
        throw Error(palette_file + ": " + e.what());
    }
    load(map_file, bank, bank_file);
    if (name == "map") {
        check_target(out, is_png, "a PNG file");
        write(out, write_png(draw(), palette));
        return;
    }
    // The tileset beside the map, named after it.
    const fs::path tmx(out);
    fs::path sheet = tmx;
    sheet.replace_filename(tmx.stem().string() + "-chips.png");
    char background[8];
    std::snprintf(background, sizeof background, "%02x%02x%02x", to_8bit(palette[0].r), to_8bit(palette[0].g),
                  to_8bit(palette[0].b));
    const std::string text = tmx_text(sheet.filename().string(), background);
    check_target(sheet.string(), is_png, "a PNG file");
    check_target(out, is_tmx, "a TMX map");
    write(sheet.string(), write_png(bank_to_sheet(bank, Layout::sheet), palette));
    write(out, text);
}

}  // namespace vkchip
