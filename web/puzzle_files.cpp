// The puzzle family's files as the page takes them in an upload: each read
// by the family's own loader from the folder it was put in, and refused
// when the loader would not take it whole.
#include "web/puzzle_files.h"

#include <string>

#include "vesk/vesk.h"
#include "web/loader_checks.h"

namespace {

using vk::web::bank;
using vk::web::palette;

// The score table: vesk's loader, which names each damaged line.
std::string scores(const std::string& folder, const std::string&) {
    return vk::web::in_folder(folder, [] {
        int32_t ten[10] = {};
        char name[10][vesk::name_size] = {};
        return vesk::tokuten_load(ten, name) ? std::string("tokuten.dat has damaged lines") : std::string();
    });
}

}  // namespace

namespace puzzle {

const vk::web::FileCheck file_checks[] = {
    {"tokuten.dat", scores},
    {"palett.plt", [](const std::string& f, const std::string&) { return palette(f, "palett.plt"); }},
    {"paleet.dat", [](const std::string& f, const std::string&) { return palette(f, "paleet.dat"); }},
    {"veskchip.c16",
     [](const std::string& f, const std::string&) { return bank(f, "veskchip.c16", vesk::chip_count); }},
    {"veskchip.dat",
     [](const std::string& f, const std::string&) { return bank(f, "veskchip.dat", vesk::chip_count); }},
};
const std::size_t file_check_count = std::size(file_checks);

}  // namespace puzzle
