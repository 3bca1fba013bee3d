// The editor's start, its prompts, saving and loading, the key loop and
// the end.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "mapedit/mapedit.h"
#include "platform/edits.h"
#include "platform/files.h"
#include "platform/language.h"
#include "rpgkit/screen.h"

namespace mapedit {

namespace {

bool exists(const std::string& name) {
    std::error_code ec;
    return std::filesystem::exists(name, ec);
}

// How a map file was read, on the hint line with its cue. False when the
// tables were left as they were.
bool tell(const MapRead& r, int16_t number) {
    const std::string name = map_file_name(number);
    switch (r.how) {
        case Reading::whole:
            oto(cue_load);
            message(_("%s を読み込みました"), name.c_str());
            return true;
        case Reading::damaged:
            oto(cue_error);
            message(_("%s は壊れています: %s から先は空のマップです"), name.c_str(), item_name(r.first_unread).c_str());
            return true;
        case Reading::unreadable:
            oto(cue_error);
            message(_("%s が読めません"), name.c_str());
            return false;
        case Reading::missing: break;
    }
    oto(cue_error);
    message(_("%s がありません"), name.c_str());
    return false;
}

// The view a screen up or down, the cursor with it.
void page(int step) {
    cy = static_cast<int16_t>(std::clamp(cy + step, 0, map_size - 1));
    vy = static_cast<int16_t>(std::clamp(vy + step, 0, map_size - view_h));
}

}  // namespace

bool read_number(char (&word)[16], long& value) {
    printf("\x1b[>5l");
    word[0] = '\0';
    vk::scanf("%s", word);  // one word; the rest of its line goes with it
    printf("\x1b[>5h");
    char* end = nullptr;
    errno = 0;
    value = std::strtol(word, &end, 10);
    return end != word && *end == '\0' && errno == 0;
}

bool ask_number(const char* question, int lo, int hi, int& value) {
    gotoxy(1, status_row);
    printf("%-79s", question);
    gotoxy(1 + static_cast<int>(std::string(question).size()), status_row);
    char word[16];
    long v = 0;
    const bool number = read_number(word, v);
    text_again();  // the Enter took the line editor to the next row, or past the last one
    if (!number) {
        oto(cue_error);
        message(_("%s は数ではありません: やめました"), word);
        return false;
    }
    if (v < lo || v > hi) {
        oto(cue_error);
        message(_("%d から %d までの数です: やめました"), lo, hi);
        return false;
    }
    value = static_cast<int>(v);
    return true;
}

bool ask_yes(const char* question) {
    message("%s y/n", question);
    const int16_t k = c_key(0);
    return k == 'y' || k == 'Y';
}

void save() {
    char question[80];
    std::snprintf(question, sizeof question, _("保存するマップの番号 (今 %d)＝"), ban);
    int n = ban;
    if (!ask_number(question, 0, 32767, n)) return;
    const int16_t number = static_cast<int16_t>(n);
    const std::string name = map_file_name(number);
    if (number != ban && exists(name)) {
        std::snprintf(question, sizeof question, _("%s はもうあります。置き換えますか"), name.c_str());
        if (!ask_yes(question)) {
            message(_("保存しませんでした"));
            return;
        }
    }
    // A placed character's map number is the map's own.
    for (int s = first_map_slot; s < slot_count; ++s)
        if (placed(rpgkit::ch[s])) rpgkit::ch[s].mapb = number;
    const chizu now = take();
    rpgkit::m_save(number);
    const std::string kept_aside = vk::last_kept();  // another program's version, kept by the save
    // What was written is read back: the map counts as saved only when the
    // file holds it whole.
    const MapRead back = load_map(number);
    const bool kept = back.how == Reading::whole && first_difference(take(), now) < 0;
    put(now);
    if (!kept) {
        oto(cue_error);
        message(_("%s に保存できませんでした"), name.c_str());
        return;
    }
    ban = number;
    saved = now;
    oto(cue_save);
    if (kept_aside.empty()) message(_("%s に保存しました"), name.c_str());
    else message(_("%s に保存しました。他で変わった版を %s に残しました"), name.c_str(), kept_aside.c_str());
}

void load() {
    if (changed() && !ask_yes(_("変更を保存していません。読み込みますか"))) {
        message(_("読み込みませんでした"));
        return;
    }
    char question[80];
    std::snprintf(question, sizeof question, _("読み込むマップの番号 (今 %d)＝"), ban);
    int n = ban;
    if (!ask_number(question, 0, 32767, n)) return;
    const int16_t number = static_cast<int16_t>(n);
    if (!tell(load_map(number), number)) return;
    ban = number;
    saved = take();
    forget();
    gamen();
}

bool quit() {
    if (!changed() || ask_yes(_("変更を保存していません。終わりますか"))) return true;
    message(_("続けます"));
    return false;
}

bool start() {
    if (!rpgkit::graphics_start("Graphics error")) return false;
    rpgkit::image_alloc();
    rpgkit::p_load_with0();
    printf("\x1b[2J");
    printf("\x1b[>5h");
    const bool chips = exists("c_chip.c16");
    rpgkit::c_load();
    ban = 0;
    pen = 12;  // grass
    cx = cy = vx = vy = 0;
    forget();
    put(empty_map());
    const MapRead first = load_map(ban);
    saved = take();
    gamen();
    text_again();
    noted = false;
    if (first.how == Reading::missing) message(_("map0.dat がないので新しいマップです"));
    else if (first.how == Reading::whole) message(_("map0.dat です"));
    else tell(first, ban);
    if (!chips) message(_("c_chip.c16 がありません: チップは描けません"));
    status();
    return true;
}

bool pass(int16_t k) {
    const int16_t old_x = vx, old_y = vy;
    cursor(false);
    noted = false;
    switch (k) {
        case '8': cy = static_cast<int16_t>(std::max(cy - 1, 0)); break;
        case '2': cy = static_cast<int16_t>(std::min(cy + 1, map_size - 1)); break;
        case '4': cx = static_cast<int16_t>(std::max(cx - 1, 0)); break;
        case '6': cx = static_cast<int16_t>(std::min(cx + 1, map_size - 1)); break;
        case vk::key_up.code: page(-view_h); break;
        case vk::key_down.code: page(view_h); break;
        case ' ': nuru(); break;
        case '7': next_pen(-1); break;
        case '9': next_pen(1); break;
        case 'g': toru(); break;
        case '-': nuritubusi(); break;
        case 'k': chip_sheet(); break;
        case 'c': oku(); break;
        case 'x': nozoku(); break;
        case 't': lists(); break;
        case 'u': undo_key(); break;
        case 'r': redo_key(); break;
        case 's': save(); break;
        case 'l': load(); break;
        case 'a':
            if (quit()) return false;
            break;
    }
    follow();
    if (vx != old_x || vy != old_y) gamen();
    cursor(true);
    status();
    if (!noted) hints();
    // The window holds a close once while the map differs from its file.
    if (changed()) vk::edits_unsaved("map");
    else vk::edits_saved("map");
    return true;
}

void key_loop() {
    while (pass(c_key(0))) {}
}

void finish() { rpgkit::screen_end(); }

int main() {
    if (!start()) return 1;
    key_loop();
    finish();
    return 0;
}

}  // namespace mapedit
