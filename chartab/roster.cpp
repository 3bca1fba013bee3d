// The character table, its defaults and the roster file "chrpara.dat":
// one line a character, the name, 22 numbers and a check number, each
// line ending in a single line feed.
#include <algorithm>
#include <cstring>
#include <string>

#include "chartab/chartab.h"
#include "platform/edits.h"
#include "platform/files.h"
#include "platform/language.h"
#include "rpgkit/roster.h"

namespace chartab {

data ch[roster_size + 1];

// mapb, get and all of the spare record 100 are not set.
void ch_default() {
    for (int i = 0; i < roster_size; ++i) {
        data& d = ch[i];
        std::strcpy(d.name, _("名無し"));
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

// A line: "%s" of the name, " %d" of each of the 22 numbers in the
// toolkit's order and of the check number, and a line feed.
std::string roster_text() {
    std::string text;
    for (int i = 0; i < roster_size; ++i) {
        const data& d = ch[i];
        text.append(d.name, strnlen(d.name, rpgkit::name_size - 1));  // never past its field, even unterminated
        for (const int16_t* field : rpgkit::fields(d)) text += " " + std::to_string(*field);
        text += " " + std::to_string(rpgkit::check_number(d)) + "\n";
    }
    return text;
}

// A record is taken only whole: its name, the 22 numbers and the check
// number, which is read and not looked at. A damaged line costs only its
// own record, which keeps what it held; the records are read into a copy,
// so a line found too long after its record was taken can give it back,
// the last one too.
void roster_read(vk::ItemReader& in) {
    data copy[roster_size];
    std::copy(ch, ch + roster_size, copy);
    for (int i = 0; i < roster_size;) {
        data d = ch[i];
        const rpgkit::Line line = rpgkit::chr_read(in, d);
        if (line == rpgkit::Line::end) break;
        if (line == rpgkit::Line::damaged_before) {
            copy[i - 1] = ch[i - 1];
            continue;
        }
        if (line == rpgkit::Line::read || line == rpgkit::Line::bad) copy[i] = d;
        ++i;
    }
    if (in.overran()) copy[roster_size - 1] = ch[roster_size - 1];
    std::copy(copy, copy + roster_size, ch);
}

void chr_save() {
    gotoxy(20, 24);
    printf(_("ｓａｖｅ中"));
    // The old file stays when the new one cannot be written. The folder's
    // lock makes the look for another program's version and the save one
    // step, so two editors saving at once never lose either's roster.
    bool saved = false;
    {
        const vk::FolderLock lock(roster_file);
        saved = vk::save_file(roster_file, roster_text());
    }
    if (!saved) printf("\a");
    else vk::edits_saved(roster_file);
    gotoxy(20, 24);
    printf("            ");
}

// Missing or unreadable: one beep, and the table stays as it was; a damaged
// line beeps once too, and standard error tells which and why.
void chr_load() {
    gotoxy(20, 24);
    printf(_("ｌｏａｄ中         "));
    const vk::Loaded file = vk::load_file(roster_file);
    if (file.found) {
        vk::ItemReader in(file.bytes);
        roster_read(in);
        if (vk::tell_damaged(roster_file, in)) printf("\a");
        vk::edits_saved(roster_file);
    } else {
        printf("\a");
    }
    gotoxy(20, 24);
    printf("                  ");
}

}  // namespace chartab
