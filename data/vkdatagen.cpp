// Makes the default data set of the puzzle family from its readable sources:
// the chip pictures (16 rows of 16 hex colour numbers per chip) and the
// palette (16 lines of red green blue). The chips are encoded by drawing
// them off-screen and taking them with getimage, so the image
// record layout lives in the platform layer alone.
//
//   vkdatagen CHIPS.txt PALETTE.txt OUTDIR
//
// writes OUTDIR/veskchip.c16 and palett.plt for the game, and the same
// records and colours as veskchip.dat and paleet.dat for the chip editor.
//
//   vkdatagen --rpg CHIPS.txt... PALETTE.txt OUTDIR
//
// makes the RPG family's set the same way, OUTDIR/c_chip.c16 and palett.plt:
// the chip files hold chips 0 to 255 between them, each file numbering on
// from where the last ended.
//
//   vkdatagen --lay-out FROM TO
//
// lays out a play folder from a data set made so (make play): every file of
// FROM and its folders that TO lacks, by the rule the programs' --data
// follows; a file that is there is the user's work and stays.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/data_folder.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/screen.h"
#include "tools/vkchip/palette.h"

namespace {

constexpr int chip_count = 100;
constexpr int rpg_chip_count = 256;
using vkchip::Palette;
using vkchip::Rgb;

[[noreturn]] void fail(const std::string& file, int line, const std::string& why) {
    throw std::runtime_error(file + ":" + std::to_string(line) + ": " + why);
}

std::string strip_comment(const std::string& s) {
    std::string t = s.substr(0, s.find('#'));
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\r')) t.pop_back();
    return t;
}

using Chips = std::vector<std::vector<std::string>>;

// Calls `take(text, line)` for each line of a source that is not empty once
// its comment is cut; returns the number of its last line.
template <class Take>
int each_line(const std::string& file, Take take) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error("cannot open " + file);
    std::string s;
    int line = 0;
    while (std::getline(in, s)) {
        ++line;
        s = strip_comment(s);
        if (!s.empty()) take(s, line);
    }
    return line;
}

// Blocks of "chip N: title" and 16 rows of 16 hex digits, numbered on from
// the chips already read.
void read_chips(const std::string& file, Chips& chips) {
    const std::size_t first = chips.size();
    const int last = each_line(file, [&](const std::string& s, int line) {
        if (s.rfind("chip ", 0) == 0) {
            if (chips.size() > first && chips.back().size() != 16) fail(file, line, "previous chip has not 16 rows");
            if (std::stoi(s.substr(5)) != static_cast<int>(chips.size()))
                fail(file, line, "expected chip " + std::to_string(chips.size()));
            chips.emplace_back();
            return;
        }
        if (chips.size() == first || chips.back().size() == 16) fail(file, line, "row outside a chip");
        if (s.size() != 16 || s.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            fail(file, line, "a row is 16 hex digits");
        chips.back().push_back(s);
    });
    if (chips.size() == first || chips.back().size() != 16) fail(file, last, "the last chip has not 16 rows");
}

Chips read_bank(const std::vector<std::string>& files, std::size_t count) {
    Chips chips;
    for (const std::string& file : files) read_chips(file, chips);
    if (chips.size() != count)
        throw std::runtime_error("need " + std::to_string(count) + " chips, got " + std::to_string(chips.size()));
    return chips;
}

Palette read_palette(const std::string& file) {
    Palette colours{};
    std::size_t count = 0;
    const int last = each_line(file, [&](const std::string& s, int line) {
        std::istringstream row(s);
        Rgb c{};
        std::string rest;
        if (!(row >> c.r >> c.g >> c.b) || (row >> rest)) fail(file, line, "a colour is three numbers");
        for (int v : {c.r, c.g, c.b})
            if (v < 0 || v > 15) fail(file, line, "intensities run from 0 to 15");
        if (count == colours.size()) fail(file, line, "need 16 colours");
        colours[count++] = c;
    });
    if (count != colours.size()) fail(file, last, "need 16 colours");
    return colours;
}

std::string encode_chips(const std::vector<std::vector<std::string>>& chips) {
    vk::OffScreen screen;
    int driver = vk::DETECT, mode = 0;
    vk::initgraph(&driver, &mode, "");
    const unsigned size = vk::imagesize(0, 0, 15, 15);
    std::string bank;
    for (const auto& rows : chips) {
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) vk::putpixel(x, y, std::stoi(rows[y].substr(x, 1), nullptr, 16));
        std::vector<char> record(size, 0);  // getimage leaves the last two bytes: zero in our files
        vk::getimage(0, 0, 15, 15, record.data());
        bank.append(record.data(), record.size());
    }
    vk::closegraph();
    return bank;
}

void write(const std::string& name, const std::string& contents) {
    if (const vk::Saved saved = vk::replace_file(name, contents); !saved) throw std::runtime_error(saved.failure);
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "--lay-out") {
        if (args.size() != 2 && args.size() != 3) {
            std::fprintf(stderr, "usage: vkdatagen --lay-out [FROM] TO\n");
            return 2;
        }
        try {
            // Without FROM, the default set the programs' own --data takes.
            const std::string from = args.size() == 3 ? args[1] : vk::default_data_folder();
            if (from.empty()) throw std::runtime_error("the default data is not built beside vkdatagen");
            vk::lay_out(from, args.back());
        } catch (const std::exception& e) {
            std::fprintf(stderr, "vkdatagen: %s\n", e.what());
            return 1;
        }
        return 0;
    }
    const bool rpg = !args.empty() && args[0] == "--rpg";
    if (rpg ? args.size() < 4 : args.size() != 3) {
        std::fprintf(stderr,
                     "usage: vkdatagen CHIPS.txt PALETTE.txt OUTDIR\n"
                     "       vkdatagen --rpg CHIPS.txt... PALETTE.txt OUTDIR\n"
                     "       vkdatagen --lay-out [FROM] TO\n");
        return 2;
    }
    try {
        const std::vector<std::string> chip_files(args.begin() + (rpg ? 1 : 0), args.end() - 2);
        const std::string bank = encode_chips(read_bank(chip_files, rpg ? rpg_chip_count : chip_count));
        const std::string colours = vkchip::palette_text(read_palette(args.end()[-2]));
        const std::string dir = args.back() + "/";
        if (rpg) {
            write(dir + "c_chip.c16", bank);
            write(dir + "palett.plt", colours);
        } else {
            write(dir + "veskchip.c16", bank);
            write(dir + "veskchip.dat", bank);
            write(dir + "palett.plt", colours);
            write(dir + "paleet.dat", colours);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vkdatagen: %s\n", e.what());
        return 1;
    }
    return 0;
}
