// The roster loader.
#include "rpgkit/roster.h"
#include "platform/language.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/sjis.h"

namespace rpgkit {

data ch[slot_count];

namespace {

constexpr const char* roster_file = "chrpara.dat";

}  // namespace

Line chr_read(vk::ItemReader& in, data& d) {
    int16_t check = 0;
    switch (read_record(in, d.name, sizeof d.name, fields(d), check)) {
        case Record::end: return Line::end;
        case Record::damaged: return Line::damaged;
        case Record::damaged_before: return Line::damaged_before;
        case Record::whole: break;
    }
    return check == check_number(d) ? Line::read : Line::bad;
}

void chr_pload(int16_t nani, int16_t i) {
    if (nani < 0 || i < 0 || i >= slot_count) return;
    const vk::Loaded file = vk::load_file(roster_file);
    if (!file.found) return;  // the slot keeps its values
    vk::ItemReader in(file.bytes);
    // The lines pass through a copy, so a file that ends early, or a
    // damaged line `nani`, leaves the slot as it was.
    data d = ch[i];
    bool taken = false;
    for (int n = 0; n <= nani;) {
        const data before = d;
        const Line line = chr_read(in, d);
        if (line == Line::end) break;
        if (line == Line::bad) {
            // The old behaviour: the message, then the end, screens left as they are.
            vk::gotoxy(18, 25);
            vk::printf(_("%sのコードエラー！"), d.name);
            std::fprintf(stderr, "%s: line %d (%s) was changed outside the programs: its check number does not fit\n",
                         roster_file, in.line(), vk::sjis::to_utf8(d.name).c_str());
            std::exit(1);
        }
        if (line != Line::read) d = before;
        if (line == Line::damaged_before) continue;  // the same line number again, from the next line
        taken = line == Line::read && n == nani;
        ++n;
    }
    if (taken && in.overran()) taken = false;  // line `nani` holds more than its record
    if (vk::tell_damaged(roster_file, in)) vk::printf("\a");
    if (taken) ch[i] = d;
}

}  // namespace rpgkit
