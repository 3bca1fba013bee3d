// The ten best: shown at the end of every game, a better score enters
// under a typed name, the table is kept in tokuten.dat, and the player is
// asked whether to play again.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "platform/files.h"
#include "platform/item_reader.h"
#include "platform/language.h"
#include "platform/sjis.h"
#include "vesk/vesk.h"

namespace vesk {

namespace {

constexpr char built_in_name[] = "No_Name";

void built_in(int32_t ten[], char name[][name_size]) {
    for (int i = 0; i < 10; ++i) {
        ten[i] = 0;
        std::strcpy(name[i], built_in_name);
    }
}

// One word as "%s" reads it, however long, with its control bytes dropped
// (a NUL would end it early, an escape would act on the screen) and cut to
// the entry on a character boundary. Nothing left: the built-in name.
void take_name(std::string_view word, char name[name_size]) {
    vk::sjis::name_into(word, name, name_size);
    if (name[0] == '\0') std::strcpy(name, built_in_name);
}

}  // namespace

// Ten pairs of "%d %s"; the entries not read keep what they held, and so
// does the entry of a damaged line, the last one read too when the file
// ends inside its line: the saver ends every line, so such a file was cut
// off, and its last name may be cut with it.
bool tokuten_load(int32_t ten[], char name[][name_size], bool tell) {
    const vk::Loaded file = vk::load_file("tokuten.dat");
    if (!file.found) return false;
    int32_t got[10];
    char got_name[10][name_size];
    std::copy(ten, ten + 10, got);
    std::memcpy(got_name, name, sizeof got_name);
    vk::ItemReader in(file.bytes);
    int last = -1;  // the entry read last
    for (int i = 0; i < 10;) {
        in.start_record();
        std::string_view digits, word;
        const bool score = in.number(digits);
        if (!score && in.at_end()) break;
        if (!score || !in.word(word)) {
            if (in.damaged() == vk::ItemReader::Damage::record_before) {
                got[i - 1] = ten[i - 1];
                std::memcpy(got_name[i - 1], name[i - 1], name_size);
                continue;
            }
            ++i;
            continue;
        }
        got[i] = vk::clamped_32(digits);
        take_name(word, got_name[i]);
        last = i++;
    }
    if ((last == 9 && in.overran()) || (last >= 0 && in.cut_off())) {
        got[last] = ten[last];
        std::memcpy(got_name[last], name[last], name_size);
    }
    std::copy(got, got + 10, ten);
    std::memcpy(name, got_name, sizeof got_name);
    return tell ? vk::tell_damaged("tokuten.dat", in) : !in.damages().empty();
}

// "%d %s" and the line end of the old text files, CR LF.
bool tokuten_save(const int32_t ten[], const char name[][name_size]) {
    std::string text;
    for (int i = 0; i < 10; ++i) text += std::to_string(ten[i]) + " " + name[i] + "\r\n";
    return vk::save_file("tokuten.dat", text);
}

namespace {

// "display": the table under its header, ten (the points) beside each name.
void hyouzi(const char* header, const int32_t ten[], const char name[][name_size]) {
    gotoxy(25, 2);
    printf("%s", header);
    for (int i = 0; i < 10; ++i) {
        gotoxy(25, i + 4);
        printf("%2d. %-18s   %d", i + 1, name[i], ten[i]);
    }
}

}  // namespace

void top_ten(int32_t tensuu) {
    int32_t ten[11];  // the points of the ten, and the new score as the 11th while it is placed
    char name[11][name_size];
    built_in(ten, name);
    std::strcpy(name[10], built_in_name);
    if (tokuten_load(ten, name)) printf("\a");  // a damaged line, told on standard error

    cleardevice();
    clrscr();
    hyouzi(_("      名前                得点"), ten, name);

    // Only a score above the tenth enters, so a name is asked only when it will be kept.
    const bool enters = tensuu > ten[9];
    if (enters) {
        gotoxy(25, 22);
        printf(_("名前入力 ="));
        scanf("%s", name[10]);
    }
    {
        // Another game may have ended in this folder while the name was
        // typed: its entry is read again and kept, one game at a time.
        vk::FolderLock lock("tokuten.dat");
        built_in(ten, name);
        tokuten_load(ten, name, false);
        ten[10] = tensuu;
        if (enters) {
            for (int i = 10; i > 0; --i)
                if (ten[i] > ten[i - 1]) {
                    std::swap(ten[i], ten[i - 1]);
                    std::swap(name[i], name[i - 1]);
                }
            hyouzi(_("      名前               得点"), ten, name);
        }
        if (!tokuten_save(ten, name)) printf("\a");
    }

    gotoxy(25, 22);
    printf(_("もう一度プレイしますか　ｙ／ｎ"));
    int k;
    do k = getch();
    while (k != 'y' && k != 'Y' && k != 'n' && k != 'N');

    if (k == 'n' || k == 'N') {
        owari();
        clrscr();
        std::exit(0);
    }
    clrscr();
    tokuten = 0;
    vesk_haiti(0);
    vesk_put();
}

}  // namespace vesk
