// The RPG family's files as the page takes them in an upload: each read
// by the family's own loader from the folder it was put in, and refused
// when the loader would not take it whole. The item files come only as a
// pair (the page's rule); each is checked here on its own.
#include "web/rpg_files.h"

#include <string>

#include "chartab/chartab.h"
#include "itemtab/itemtab.h"
#include "platform/files.h"
#include "platform/sjis.h"
#include "rpgkit/chips.h"
#include "rpgkit/map_tables.h"
#include "rpgkit/roster_check.h"
#include "web/loader_checks.h"

namespace {

using vk::web::in_folder;

// An item file: all 100 records as i_load reads them, each check number fitting.
std::string items(const std::string& folder, const std::string& name) {
    return in_folder(folder, [&name] {
        const vk::Loaded l = vk::load_file(name.c_str());
        if (!l.found) return name + " cannot be read";
        const int bad = itemtab::first_unfit_item(l.bytes);
        if (bad >= 0)
            return name + ": line " + std::to_string(bad + 1) + " is damaged or its check number does not fit";
        return std::string();
    });
}

// The roster: every line as chr_pload reads it, each check number fitting.
std::string roster(const std::string& folder, const std::string&) {
    return in_folder(folder, [] {
        const rpgkit::RosterCheck c = rpgkit::chr_check(chartab::roster_size - 1);
        const std::string line = std::to_string(c.line + 1);
        switch (c.result) {
            case rpgkit::Check::fits: return std::string();
            case rpgkit::Check::no_file: return std::string("chrpara.dat cannot be read");
            case rpgkit::Check::no_line: return "chrpara.dat ends before line " + line;
            case rpgkit::Check::bad: return "chrpara.dat: the check number of line " + line + " does not fit";
            case rpgkit::Check::damaged: return "chrpara.dat: line " + line + " is damaged";
        }
        return std::string("chrpara.dat cannot be read");
    });
}

// A map "map<N>.dat", N 0-32767: read whole by the toolkit's loader, the
// tables of a map editor that may be running laid back afterwards.
std::string map(const std::string& folder, const std::string& name) {
    const std::string digits = name.substr(3, name.size() - 7);
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos ||
        (digits.size() > 1 && digits[0] == '0') || std::stoi(digits) > 32767)
        return name + " is not a map's name (map0.dat to map32767.dat)";
    return in_folder(folder, [&] {
        const rpgkit::chizu running = rpgkit::take();
        const rpgkit::MapRead r = rpgkit::load_map(static_cast<int16_t>(std::stoi(digits)));
        rpgkit::put(running);
        if (r.how == rpgkit::Reading::whole) return std::string();
        if (r.how == rpgkit::Reading::damaged)
            return name + " breaks off at " + vk::sjis::to_utf8(rpgkit::item_name(r.first_unread));
        return name + " cannot be read";
    });
}

}  // namespace

namespace rpg {

const vk::web::FileCheck file_checks[] = {
    {"al_item1.dat", items},
    {"al_item2.dat", items},
    {"chrpara.dat", roster},
    {"map*.dat", map},
    {"palett.plt", [](const std::string& f, const std::string&) { return vk::web::palette(f, "palett.plt"); }},
    {"c_chip.c16",
     [](const std::string& f, const std::string&) { return vk::web::bank(f, "c_chip.c16", rpgkit::chip_count); }},
};
const std::size_t file_check_count = std::size(file_checks);

}  // namespace rpg
