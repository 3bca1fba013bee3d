// The roster loader.
#include "rpgkit/roster.h"

#include <cstdlib>
#include <string>

#include "platform/console.h"
#include "platform/sjis.h"

namespace rpgkit {

data ch[slot_count];

Line chr_read(std::FILE* f, data& d) {
    // A name that begins with NUL ends the roster there, as chartab's own
    // loader reads it: the two never take different lines from one file.
    if (!scan_name(f, d.name) || d.name[0] == '\0') return Line::end;
    int16_t check = 0;
    for (int16_t* field : fields(d))
        if (!scan_number(f, *field)) return std::feof(f) ? Line::end : Line::bad;
    if (!scan_number(f, check)) return std::feof(f) ? Line::end : Line::bad;
    return check == check_number(d) ? Line::read : Line::bad;
}

void chr_pload(int16_t nani, int16_t i) {
    if (nani < 0 || i < 0 || i >= slot_count) return;
    std::FILE* f = std::fopen("chrpara.dat", "rb");
    if (f == nullptr) return;  // the slot keeps its values
    // The lines pass through a copy, so a file that ends early leaves the
    // slot as it was.
    data d = ch[i];
    for (int n = 0; n <= nani; ++n) {
        const Line line = chr_read(f, d);
        if (line == Line::end) {
            std::fclose(f);
            return;
        }
        if (line == Line::bad) {
            // The old behaviour: the message, then the end, screens left as they are.
            vk::gotoxy(18, 25);
            vk::printf("%sのコードエラー！", d.name);
            std::fprintf(stderr,
                         "chrpara.dat: line %d (%s) was changed outside the programs: its check number does not fit\n",
                         n + 1, vk::sjis::to_utf8(d.name).c_str());
            std::exit(1);
        }
    }
    std::fclose(f);
    ch[i] = d;
}

}  // namespace rpgkit
