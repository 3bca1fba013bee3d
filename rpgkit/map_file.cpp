// The map files.
#include "rpgkit/map_file.h"

#include <cstring>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/sjis.h"

namespace rpgkit {

int16_t map[map_size][map_size];
int16_t mono[mono_count][4];
int16_t map_cr[map_cr_count];
uint16_t warp[warp_count][5];

namespace {

void put_number(std::string& out, int value, char after) {
    out += std::to_string(value);
    out += after;
}

// A name as "%s" writes it, cut to 19 bytes on a character boundary. An
// empty name (a slot never filled) is written as one NUL byte, which reads
// back as the empty name: a missing word would put every later item one
// place off.
void put_name(std::string& out, const char* name) {
    const std::string_view word(name, strnlen(name, name_size));
    if (word.empty()) out += '\0';
    out += word.substr(0, vk::sjis::fit(word, name_size - 1));
    out += ' ';
}

// Reads the numbers into consecutive 16-bit cells; false at the first one
// the file does not hold.
bool get_numbers(vk::ItemReader& f, int16_t* cells, int count) {
    for (int k = 0; k < count; ++k)
        if (!scan_number(f, cells[k])) return false;
    return true;
}

// The file's items in order, stopping at the first one it does not hold.
// A name keeps no control bytes, and the lone NUL of an empty one reads
// back as the empty name.
void read_map(vk::ItemReader& f) {
    for (int b = 0; b < map_size; ++b)
        for (int a = 0; a < map_size; ++a)
            if (!scan_number(f, map[a][b])) return;
    for (auto& entry : mono)
        if (!get_numbers(f, entry, 4)) return;
    for (int s = first_map_slot; s < slot_count; ++s) {
        if (!scan_name(f, ch[s].name)) return;
        for (int16_t* field : fields(ch[s]))
            if (!scan_number(f, *field)) return;
        if (!get_numbers(f, ch[s].get, get_count)) return;
    }
    if (!get_numbers(f, map_cr, map_cr_count)) return;
    for (auto& entry : warp)
        for (uint16_t& v : entry) {
            int16_t signed_form;
            if (!scan_number(f, signed_form)) return;
            v = static_cast<uint16_t>(signed_form);
        }
}

// "map12.dat" for map 12: the number in decimal, no leading zeros.
std::string map_name(int16_t ban) { return "map" + std::to_string(ban) + ".dat"; }

}  // namespace

void m_save(int16_t ban) {
    std::string out;
    for (int b = 0; b < map_size; ++b)
        for (int a = 0; a < map_size; ++a) put_number(out, map[a][b], ' ');
    out += '\n';
    for (const auto& entry : mono)
        for (int k = 0; k < 4; ++k) put_number(out, entry[k], k < 3 ? ' ' : '\n');
    for (int s = first_map_slot; s < slot_count; ++s) {
        put_name(out, ch[s].name);
        const auto numbers = fields(ch[s]);
        for (int k = 0; k < field_count; ++k) put_number(out, *numbers[k], k < field_count - 1 ? ' ' : '\n');
        for (int16_t v : ch[s].get) put_number(out, v, ' ');
        out += '\n';
    }
    for (int16_t v : map_cr) put_number(out, v, '\n');
    for (const auto& entry : warp)
        for (int k = 0; k < 5; ++k) put_number(out, static_cast<int16_t>(entry[k]), k < 4 ? ' ' : '\n');
    // Under the folder's lock, as the roster's save: another program's
    // version of the map is looked for and kept in the same step as the save.
    const vk::FolderLock lock(map_name(ban));
    if (!vk::save_file(map_name(ban), out)) vk::printf("\a");
}

// Missing, a folder or no regular file: one beep, as c_load does.
void m_load(int16_t ban) {
    const vk::Loaded file = vk::load_file(map_name(ban));
    if (!file.found) {
        vk::printf("\a");
        return;
    }
    vk::ItemReader in(file.bytes);
    read_map(in);  // a file cut short leaves the rest as it was
}

}  // namespace rpgkit
