// Makes the sample map from its readable source (data/rpg/map0.txt): the
// drawing's characters become chips by the legend, the characters come from
// the roster "chrpara.dat" of OUTDIR by their line, and the toolkit's own
// m_save writes the map there.
//
//   mapgen MAP.txt OUTDIR NUMBER
//
// The source, in sections that each begin with a line of their name ('#'
// starts a comment line):
//   legend      a character, its chip number, and what it is
//   map         50 rows of 50 characters of the legend, row 0 first
//   characters  slot (5-24), roster line (0 its first), cell x y
//   warps       the five numbers of a warp point
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "rpgkit/chips.h"
#include "rpgkit/map_draw.h"
#include "rpgkit/map_tables.h"
#include "rpgkit/roster_check.h"

namespace {

namespace kit = rpgkit;

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Placing {
    std::string where;
    long slot, line, x, y;
};

struct Source {
    std::map<char, int16_t> legend;
    std::vector<std::string> rows;
    std::vector<Placing> cast;
    std::vector<std::vector<long>> warps;
};

// The numbers of a line, exactly `count`, each within lo-hi.
std::vector<long> numbers(const std::string& line, std::size_t count, long lo, long hi, const std::string& where) {
    std::istringstream in(line);
    std::vector<long> out;
    for (std::string word; in >> word;) {
        char* end = nullptr;
        const long v = std::strtol(word.c_str(), &end, 10);
        if (*end != '\0' || v < lo || v > hi)
            throw Failure(where + ": \"" + word + "\" is no number " + std::to_string(lo) + "-" + std::to_string(hi));
        out.push_back(v);
    }
    if (out.size() != count) throw Failure(where + ": expected " + std::to_string(count) + " numbers");
    return out;
}

Source read_source(const std::string& file) {
    std::ifstream in(file);
    if (!in) throw Failure("cannot read " + file);
    Source src;
    std::string section;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        const std::string where = file + ":" + std::to_string(++number);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        if (line == "legend" || line == "map" || line == "characters" || line == "warps") {
            section = line;
            continue;
        }
        if (section == "legend") {
            if (line.size() < 3 || line[1] != ' ' || line[0] == ' ')
                throw Failure(where + ": a legend line is a character, a blank and a chip number");
            const char c = line[0];
            if (src.legend.count(c)) throw Failure(where + ": '" + std::string(1, c) + "' is in the legend twice");
            std::istringstream rest(line.substr(2));
            std::string chip;
            rest >> chip;
            src.legend[c] = static_cast<int16_t>(numbers(chip, 1, 0, kit::chip_count - 1, where)[0]);
        } else if (section == "map") {
            if (line.size() != static_cast<std::size_t>(kit::map_size))
                throw Failure(where + ": a row of the map is 50 characters, not " + std::to_string(line.size()));
            for (char c : line)
                if (!src.legend.count(c)) throw Failure(where + ": '" + std::string(1, c) + "' is not in the legend");
            src.rows.push_back(line);
        } else if (section == "characters") {
            const auto v = numbers(line, 4, 0, 32767, where);
            src.cast.push_back({where, v[0], v[1], v[2], v[3]});
        } else if (section == "warps") {
            src.warps.push_back(numbers(line, 5, -32768, 65535, where));
        } else {
            throw Failure(where + ": text before the first section");
        }
    }
    if (src.rows.size() != static_cast<std::size_t>(kit::map_size))
        throw Failure(file + ": the map has " + std::to_string(src.rows.size()) + " rows, not 50");
    if (src.warps.size() > static_cast<std::size_t>(kit::warp_count))
        throw Failure(file + ": more than 20 warp points");
    return src;
}

// Into the toolkit's tables; the characters are read from the roster in
// the current folder.
void make_map(const Source& src, int16_t number) {
    kit::put(kit::chizu{});
    for (int b = 0; b < kit::map_size; ++b)
        for (int a = 0; a < kit::map_size; ++a) kit::map[a][b] = src.legend.at(src.rows[b][a]);
    for (const Placing& p : src.cast) {
        if (p.slot < kit::first_map_slot || p.slot >= kit::slot_count) throw Failure(p.where + ": a slot is 5-24");
        if (p.x >= kit::map_size || p.y >= kit::map_size) throw Failure(p.where + ": the cell is off the map");
        if (kit::placed(kit::ch[p.slot])) throw Failure(p.where + ": slot " + std::to_string(p.slot) + " is taken");
        const kit::RosterCheck c = kit::chr_check(static_cast<int16_t>(p.line));
        if (c.result != kit::Check::fits)
            throw Failure(p.where + ": chrpara.dat has no whole line " + std::to_string(p.line) +
                          " that fits its check number");
        kit::chr_pload(static_cast<int16_t>(p.line), static_cast<int16_t>(p.slot));
        kit::data& d = kit::ch[p.slot];
        d.x = static_cast<int16_t>(p.x);
        d.y = static_cast<int16_t>(p.y);
        d.mapb = number;
    }
    for (std::size_t e = 0; e < src.warps.size(); ++e)
        for (int k = 0; k < 5; ++k) kit::warp[e][k] = static_cast<uint16_t>(src.warps[e][k]);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: mapgen MAP.txt OUTDIR NUMBER\n");
        return 2;
    }
    char* end = nullptr;
    const long n = std::strtol(argv[3], &end, 10);
    if (*end != '\0' || n < 0 || n > 32767) {
        std::fprintf(stderr, "mapgen: the map number is 0-32767, not %s\n", argv[3]);
        return 2;
    }
    const int16_t number = static_cast<int16_t>(n);
    try {
        const Source src = read_source(argv[1]);
        if (chdir(argv[2]) != 0) throw Failure(std::string("cannot enter ") + argv[2]);
        make_map(src, number);
        kit::m_save(number);
        // The file must read back as the tables it was made from.
        const kit::chizu made = kit::take();
        if (kit::load_map(number).how != kit::Reading::whole || kit::first_difference(kit::take(), made) >= 0)
            throw Failure("cannot write " + kit::map_file_name(number) + " in " + argv[2]);
    } catch (const Failure& e) {
        std::fprintf(stderr, "mapgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
