// The character table, its defaults and the roster file "chrpara.dat":
// one line a character, the name, 22 numbers and a check number, each
// line ending in a single line feed.
#include <cstring>

#include "chartab/chartab.h"
#include "platform/edits.h"
#include "platform/files.h"

namespace chartab {

data ch[roster_size + 1];

// mapb, get and all of the spare record 100 are not set.
void ch_default() {
    for (int i = 0; i < roster_size; ++i) {
        data& d = ch[i];
        std::strcpy(d.name, "名無し");
        d.chr = 0;
        d.saiz = 2;
        d.hani = 1;
        d.x = 0;
        d.y = 0;
        d.hp = 1;
        d.hmax = 1;
        d.st = 2;
        d.cf = 3;
        d.tie = 1;
        d.move = 4;
        d.tban = 9;
        d.exp = 1;
        d.mp = 2;
        d.mmax = 3;
        d.at = 4;
        d.df = 5;
        d.buki = -1;
        d.bougu = -1;
        d.gl = 0;
        d.kaiwa = 0;
    }
}

std::string roster_text() {
    std::string text;
    for (int i = 0; i < roster_size; ++i) {
        const data& d = ch[i];
        char line[256];  // a 19-byte name, 23 numbers of up to 7 characters, the line feed
        // "%.19s": the name never runs past its field, even unterminated.
        std::snprintf(line, sizeof line, "%.19s %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d%c",
                      d.name, d.chr, d.saiz, d.hani, d.x, d.y, d.mapb, d.hp, d.hmax, d.st, d.cf, d.tie, d.move, d.tban,
                      d.exp, d.mp, d.mmax, d.at, d.df, d.buki, d.bougu, d.gl, d.kaiwa, rpgkit::check_number(d), '\n');
        text += line;
    }
    return text;
}

// A record is taken only whole: its name, the 22 numbers and the check
// number, which is read and not looked at. Reading stops at the first line
// that is not whole, so a short or damaged file changes only the records
// before it. A name that is empty as text (a word starting with a NUL
// byte) would be saved as no word at all and shift every later field, so
// it counts as damaged too.
bool roster_read(std::FILE* f) {
    for (int i = 0; i < roster_size; ++i) {
        data d = ch[i];
        int16_t check;
        if (!rpgkit::scan_name(f, d.name) || d.name[0] == '\0') break;
        bool whole = true;
        for (int16_t* field : rpgkit::fields(d)) whole = whole && rpgkit::scan_number(f, *field);
        if (!whole || !rpgkit::scan_number(f, check)) break;
        ch[i] = d;
    }
    return !std::ferror(f);
}

void chr_save() {
    gotoxy(20, 24);
    printf("ｓａｖｅ中");
    // The old file stays when the new one cannot be written.
    if (!vk::save_file(roster_file, roster_text())) printf("\a");
    else vk::edits_saved(roster_file);
    gotoxy(20, 24);
    printf("            ");
}

void chr_load() {
    gotoxy(20, 24);
    printf("ｌｏａｄ中         ");
    // Missing or unreadable: one beep, and the table stays as it was.
    std::FILE* f = std::fopen(roster_file, "rb");
    if (f == nullptr || !roster_read(f)) printf("\a");
    else vk::edits_saved(roster_file);
    if (f != nullptr) std::fclose(f);
    gotoxy(20, 24);
    printf("                  ");
}

}  // namespace chartab
