// The puzzle family's files as the page takes them in an upload: each read
// by the family's own loader from the folder it was put in, and refused
// when the loader would not take it whole.
#include "web/puzzle_files.h"

#include <unistd.h>

#include <climits>
#include <string>

#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/item_reader.h"
#include "vesk/vesk.h"

namespace {

// Runs `read` in `folder`, where the upload lies under its own name.
template <class Read>
std::string in_folder(const std::string& folder, Read read) {
    char here[PATH_MAX];
    if (!getcwd(here, sizeof here) || chdir(folder.c_str()) != 0) return "cannot be looked at";
    const std::string why = read();
    if (chdir(here) != 0) return "cannot be looked at";
    return why;
}

// The score table: vesk's loader, which names each damaged line.
std::string scores(const std::string& folder) {
    return in_folder(folder, [] {
        int32_t ten[10] = {};
        char name[10][vesk::name_size] = {};
        return vesk::tokuten_load(ten, name) ? std::string("tokuten.dat has damaged lines") : std::string();
    });
}

// A palette: the loader sets a colour for each whole triple; all 16, each
// component 0-15, make one the programs show as it was made.
std::string palette(const std::string& folder, const char* file) {
    return in_folder(folder, [file] {
        int colours = 0;
        bool in_range = true;
        const bool found = vk::read_palette(file, false, [&](int, int r, int g, int b) {
            ++colours;
            for (const int v : {r, g, b}) in_range = in_range && v >= 0 && v <= 15;
        });
        if (!found) return std::string(file) + " cannot be read";
        if (colours < 16) return std::string(file) + " holds " + std::to_string(colours) + " of the 16 colours";
        if (!in_range) return std::string(file) + " holds a colour component outside 0 to 15";
        return std::string();
    });
}

// A chip bank: whole 16x16 image records, each one the programs can draw.
std::string bank(const std::string& folder, const char* file) {
    return in_folder(folder, [file] {
        const vk::Loaded l = vk::load_file(file);
        if (!l.found) return std::string(file) + " cannot be read";
        const std::size_t size = vk::imagesize(0, 0, 15, 15);
        if (l.bytes.empty() || l.bytes.size() % size != 0 || l.bytes.size() / size > vesk::chip_count)
            return std::string(file) + " is not a bank of whole chips (" + std::to_string(size) + " bytes each)";
        for (std::size_t at = 0; at < l.bytes.size(); at += size)
            if (!vk::image_fits(l.bytes.data() + at, size))
                return std::string(file) + ": chip " + std::to_string(at / size) + " cannot be drawn";
        return std::string();
    });
}

}  // namespace

namespace puzzle {

const vk::web::FileCheck file_checks[] = {
    {"tokuten.dat", scores},
    {"palett.plt", [](const std::string& f) { return palette(f, "palett.plt"); }},
    {"paleet.dat", [](const std::string& f) { return palette(f, "paleet.dat"); }},
    {"veskchip.c16", [](const std::string& f) { return bank(f, "veskchip.c16"); }},
    {"veskchip.dat", [](const std::string& f) { return bank(f, "veskchip.dat"); }},
};
const std::size_t file_check_count = std::size(file_checks);

}  // namespace puzzle
