// Makes the default item files from the readable list data/rpg/items.txt:
// the table starts from itemtab's defaults, each line of the list replaces
// one record, and itemtab's own saver writes both files.
//
//   itemgen ITEMS.txt OUTDIR
//
// List lines: number name chip range power price kind second-chip, the name
// in UTF-8 (one word, at most 19 bytes in Shift-JIS); '#' starts a comment.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>

#include "itemtab/itemtab.h"
#include "rpgkit/character.h"

namespace {

[[noreturn]] void fail(const std::string& where, const std::string& why) {
    throw std::runtime_error(where + ": " + why);
}

int16_t number(std::istringstream& in, const std::string& where, const char* what) {
    long v = 0;
    if (!(in >> v)) fail(where, std::string("expected the ") + what);
    if (v < std::numeric_limits<int16_t>::min() || v > std::numeric_limits<int16_t>::max())
        fail(where, std::string("the ") + what + " does not fit 16 bits");
    return static_cast<int16_t>(v);
}

void apply(const std::string& file) {
    std::ifstream list(file);
    if (!list) throw std::runtime_error("cannot open " + file);
    std::string s;
    for (int line = 1; std::getline(list, s); ++line) {
        s = s.substr(0, s.find('#'));
        std::istringstream in(s);
        const std::string where = file + ":" + std::to_string(line);
        long n = 0;
        if (!(in >> n)) {
            if (s.find_first_not_of(" \t\r") != std::string::npos) fail(where, "expected an item number");
            continue;
        }
        if (n < 0 || n >= itemtab::item_count) fail(where, "item number outside 0-199");
        std::string name;
        if (!(in >> name)) fail(where, "expected a name");
        itemtab::aitemu& a = itemtab::item[n];
        if (const char* why = rpgkit::list_name(name, a.name)) fail(where, why);
        a.ban = number(in, where, "chip number");
        a.hani = number(in, where, "range");
        a.riki = number(in, where, "power");
        a.nedan = number(in, where, "price");
        a.syu = number(in, where, "kind");
        a.tban = number(in, where, "second chip number");
        if (std::string rest; in >> rest) fail(where, "more than eight items on the line");
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: itemgen ITEMS.txt OUTDIR\n");
        return 2;
    }
    try {
        itemtab::item_defaults();
        apply(argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "itemgen: %s\n", e.what());
        return 1;
    }
    if (chdir(argv[2]) != 0 || !itemtab::write_items()) {
        std::fprintf(stderr, "itemgen: cannot write the item files in %s\n", argv[2]);
        return 1;
    }
    return 0;
}
