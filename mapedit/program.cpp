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
#include "platform/sjis.h"
#include "rpgkit/screen.h"

namespace mapedit {

namespace {

// A path that cannot be examined counts as absent: the error_code form reports failure as false
// instead of throwing.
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

// A map of plain cells under `number`, as at a first start, with nothing
// to undo.
void begin_anew(int16_t number) {
    put(empty_map());
    ban = number;
    saved = take();
    forget();
    drop_mark();
    cx = cy = vx = vy = 0;
    gamen();
    oto(cue_load);
}

// The view a screen up or down, the cursor with it.
void page(int step) {
    // Cursor and view are clamped apart, each to its own last row. With cy 40 and vy 20, a step of
    // 23 gives 63 and 43, cut to 49 and 27, so rows 27-49 show.
    cy = static_cast<int16_t>(std::clamp(cy + step, 0, map_size - 1));
    vy = static_cast<int16_t>(std::clamp(vy + step, 0, map_size - view_h));
}

}  // namespace

Typed read_number(char (&word)[16], long& value) {
    printf("\x1b[>5l");
    std::string typed;
    const bool entered = vk::prompt_line(typed);
    printf("\x1b[>5h");
    if (!entered) return Typed::left;
    // The first word; the rest of its line goes with it.
    const std::size_t from = typed.find_first_not_of(' ');
    if (from == std::string::npos) return Typed::nothing;
    vk::sjis::name_into(std::string_view(typed).substr(from, typed.find(' ', from) - from), word, sizeof word);
    char* end = nullptr;
    errno = 0;
    value = std::strtol(word, &end, 10);
    return end != word && *end == '\0' && errno == 0 ? Typed::number : Typed::text;
}

bool ask_number(const char* question, int lo, int hi, int& value, bool offered) {
    gotoxy(1, status_row);
    printf("%-79s", question);
    gotoxy(1 + static_cast<int>(std::string(question).size()), status_row);
    char word[16];
    long v = 0;
    const Typed typed = read_number(word, v);
    text_again();  // the Enter took the line editor to the next row, or past the last one
    switch (typed) {
        case Typed::left: message(_("やめました")); return false;
        case Typed::nothing:
            if (offered) return true;
            message(_("やめました"));
            return false;
        case Typed::text:
            oto(cue_error);
            message(_("%s は数ではありません: やめました"), word);
            return false;
        case Typed::number: break;
    }
    if (v < lo || v > hi) {
        oto(cue_error);
        message(_("%d から %d までの数です: やめました"), lo, hi);
        return false;
    }
    value = static_cast<int>(v);
    return true;
}

// Every key other than y or Y is a no.
bool ask_yes(const char* question) {
    message("%s y/n", question);
    const int16_t k = c_key(0);
    return k == 'y' || k == 'Y';
}

void save() {
    char question[80];
    std::snprintf(question, sizeof question, _("保存するマップの番号 (Enter で %d)＝"), ban);
    int n = ban;
    if (!ask_number(question, 0, 32767, n, true)) return;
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
    // Another program's version, kept by the save; a copy, since the read
    // back below goes through the same files layer.
    const std::string kept_aside = vk::last_kept();  // NOLINT(performance-unnecessary-copy-initialization)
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
    const MapRead read = load_map(number);
    if (read.how == Reading::missing) {
        std::snprintf(question, sizeof question, _("%s がありません。この番号で新しいマップにしますか"),
                      map_file_name(number).c_str());
        if (!ask_yes(question)) {
            message(_("読み込みませんでした"));
            return;
        }
        begin_anew(number);
        message(_("%s: 新しいマップです"), map_file_name(number).c_str());
        return;
    }
    if (!tell(read, number)) return;
    ban = number;
    saved = take();
    forget();
    gamen();
}

void new_map() {
    if (changed() && !ask_yes(_("変更を保存していません。新しいマップにしますか"))) {
        message(_("新しいマップにしませんでした"));
        return;
    }
    // The first number with no file, so that saving it replaces no map.
    int16_t number = 0;
    while (number < 32767 && exists(map_file_name(number))) ++number;
    begin_anew(number);
    message(_("%s: 新しいマップです"), map_file_name(number).c_str());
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
    vk::mouse_on();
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

namespace {

// One key or mouse event: the cursor's frame taken off, the act, then the
// view, the frame, the status and the hints again.
template <class Act>
bool turn(Act act) {
    const int16_t old_x = vx, old_y = vy;
    cursor(false);
    noted = false;
    const bool go_on = act();
    follow();
    if (vx != old_x || vy != old_y) gamen();
    cursor(true);
    status();
    if (!noted) hints();
    // The window holds a close once while the map differs from its file.
    if (changed()) vk::edits_unsaved("map");
    else vk::edits_saved("map");
    return go_on;
}

bool key(int16_t k) {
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
        case 'b':
        case 'v': corner_key(k); break;
        case 0x1B: drop_mark(); break;
        case 'p': oshi(false); break;
        case 'P': oshi(true); break;
        case 'm': zentai(); break;
        case '#':
            grid = !grid;
            gamen();
            break;
        case 'f': refresh_cast(); break;
        case 'w': warp_here(); break;
        case 'n': new_map(); break;
        case 'a':
            if (quit()) return false;
            break;
    }
    return true;
}

}  // namespace

bool pass(int16_t k) {
    return turn([k] { return key(k); });
}

void pass_mouse(const vk::Mouse& m) {
    turn([&m] {
        nezumi(m);
        return true;
    });
}

void key_loop() {
    for (;;) {
        const rpgkit::CInput in = rpgkit::c_input();
        if (!in.is_mouse && !pass(in.key)) return;
        if (in.is_mouse) pass_mouse(in.mouse);
    }
}

void finish() { rpgkit::screen_end(); }

int main() {
    // When the graphics screen cannot be started, finish() is skipped, as there is no screen to
    // end.
    if (!start()) return 1;
    key_loop();
    finish();
    return 0;
}

}  // namespace mapedit
