// Any bytes as "chrpara.dat". Line by line as the roster reader takes them:
// each name is there, fits 19 bytes and holds no control byte; chr_pload of
// any line before the first one edited by hand brings exactly that line into
// the slot and leaves `get`, and one that is damaged or past the end leaves
// the slot as it was; and the lines written back as the saver writes them
// load back the same. And the same bytes as the damage of one line of the
// golden roster: chr_pload of every other line still brings in the golden
// line.
#include <cstring>
#include <string>
#include <vector>

#include "rpgkit/roster.h"
#include "tests/rpgkit/fuzz_support.h"
#include "tests/support/fuzz_damage.h"

namespace {

using rpgkit_fuzz::check;

bool same_line(const rpgkit::data& a, const rpgkit::data& b) {
    if (std::strcmp(a.name, b.name) != 0) return false;
    for (int k = 0; k < rpgkit::field_count; ++k)
        if (*rpgkit::fields(a)[k] != *rpgkit::fields(b)[k]) return false;
    return true;
}

std::string roster_line(const rpgkit::data& d) {
    std::string s = d.name;
    for (const int16_t* field : rpgkit::fields(d)) s += " " + std::to_string(*field);
    return s + " " + std::to_string(rpgkit::check_number(d)) + "\n";
}

// The slot after chr_pload(n, 3) over `before`.
rpgkit::data pload(int n, const rpgkit::data& before) {
    rpgkit::ch[3] = before;
    const vk_fuzz::Quiet quiet;
    rpgkit::chr_pload(static_cast<int16_t>(n), 3);
    return rpgkit::ch[3];
}

// The lines as chr_pload reads them, up to the first edited by hand; a
// damaged line stands as a line the slot keeps its values on. chr_pload
// reads no further than the line asked for, yet looks for items left on
// that line: one that holds them is not taken, though passed on the way
// it is only found by the line after it.
struct Walk {
    std::vector<rpgkit::data> lines;
    std::vector<bool> read;
    bool ended = false;  // the file ended, with no line edited by hand
};

Walk walk(const std::string& text) {
    Walk w;
    vk::ItemReader in(text);
    while (w.lines.size() < 200) {
        rpgkit::data d{};
        const rpgkit::Line line = rpgkit::chr_read(in, d);
        if (line == rpgkit::Line::bad) return w;
        if (line == rpgkit::Line::end) break;
        if (line == rpgkit::Line::damaged_before) continue;
        vk::ItemReader ahead = in;  // a look that leaves `in` where it is
        w.lines.push_back(d);
        w.read.push_back(line == rpgkit::Line::read && !ahead.overran());
    }
    w.ended = w.lines.size() < 200;
    return w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const rpgkit_fuzz::InFolder here;
    rpgkit_fuzz::write_file("chrpara.dat", data, size);
    const Walk w = walk(std::string(reinterpret_cast<const char*>(data), size));

    rpgkit::data before{};
    std::strcpy(before.name, "before");
    for (int16_t& g : before.get) g = 77;
    for (std::size_t n = 0; n < w.lines.size(); ++n) {
        if (!w.read[n]) continue;
        const std::size_t len = strnlen(w.lines[n].name, rpgkit::name_size);
        check(len > 0 && len < rpgkit::name_size, "a name is there and fits 19 bytes");
        for (std::size_t k = 0; k < len; ++k)
            check(static_cast<uint8_t>(w.lines[n].name[k]) >= 0x20 && w.lines[n].name[k] != 0x7F,
                  "a name holds no control byte");
    }
    for (std::size_t n = 0; n < w.lines.size(); n += 1 + n / 4) {
        const rpgkit::data slot = pload(static_cast<int>(n), before);
        check(same_line(slot, w.read[n] ? w.lines[n] : before), "chr_pload brings in the line asked for, or keeps");
        check(slot.get[19] == 77, "get is not touched");
    }
    if (w.ended)
        check(same_line(pload(static_cast<int>(w.lines.size()), before), before),
              "past the end the slot keeps its values");

    // Written back as the saver writes them.
    std::string saved;
    std::vector<rpgkit::data> kept;
    for (std::size_t n = 0; n < w.lines.size(); ++n)
        if (w.read[n]) {
            saved += roster_line(w.lines[n]);
            kept.push_back(w.lines[n]);
        }
    rpgkit_fuzz::write_file("chrpara.dat", reinterpret_cast<const uint8_t*>(saved.data()), saved.size());
    for (std::size_t n = 0; n < kept.size(); n += 1 + n / 4)
        check(same_line(pload(static_cast<int>(n), before), kept[n]),
              "a saved roster loads back the same and passes its check");

    // One line of the golden roster damaged, never so that it reads whole
    // with a check number that does not fit.
    static const std::string golden_file = vk_fuzz::fixture("chrpara.dat");
    static const Walk golden = walk(golden_file);
    const vk_fuzz::DamagedFile d =
        vk_fuzz::damage_line(golden_file, data, size, vk_fuzz::word | vk_fuzz::cut | vk_fuzz::extra, 0, true);
    rpgkit_fuzz::write_file("chrpara.dat", reinterpret_cast<const uint8_t*>(d.text.data()), d.text.size());
    for (int n = 0; n < static_cast<int>(golden.lines.size()); n += 1 + n / 8) {
        const rpgkit::data slot = pload(n, before);
        if (n != d.line) check(same_line(slot, golden.lines[n]), "a damaged line changes no other line's load");
        else if (d.costs) check(same_line(slot, before), "a line cut short or too long leaves the slot");
    }
    return 0;
}
