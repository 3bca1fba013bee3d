// The edits on the map: painting a cell, filling an area, taking a cell's
// chip, placing and removing characters, and stepping back and on.
#include <utility>
#include <vector>

#include "mapedit/mapedit.h"
#include "platform/language.h"
#include "rpgkit/roster_check.h"

namespace mapedit {

namespace kit = rpgkit;

void nuru() {
    if (kit::map[cx][cy] != pen) {
        remember(take());
        kit::map[cx][cy] = pen;
        cell(cx, cy);
    }
    oto(cue_edit);
}

// The cells that touch edge to edge and hold the chip of the first, over
// the whole map.
void nuritubusi() {
    const int16_t from = kit::map[cx][cy];
    if (from != pen) {
        remember(take());
        std::vector<std::pair<int, int>> todo{{cx, cy}};
        kit::map[cx][cy] = pen;
        while (!todo.empty()) {
            const auto [a, b] = todo.back();
            todo.pop_back();
            for (const auto& [x, y] : {std::pair{a - 1, b}, {a + 1, b}, {a, b - 1}, {a, b + 1}})
                if (on_map(x, y) && kit::map[x][y] == from) {
                    kit::map[x][y] = pen;
                    todo.emplace_back(x, y);
                }
        }
        gamen();
    }
    oto(cue_edit);
}

void toru() { toru_at(cx, cy); }

void toru_at(int a, int b) {
    const int16_t chip = kit::map[a][b];
    if (chip < 0 || chip >= kit::chip_count) {
        oto(cue_error);
        message(_("このマスの %d はチップの番号ではありません"), chip);
        return;
    }
    pen = chip;
}

// Round from 255 to 0 and back.
void next_pen(int step) { pen = static_cast<int16_t>((pen + step + kit::chip_count) % kit::chip_count); }

int free_slot() {
    for (int s = first_map_slot; s < slot_count; ++s)
        if (!placed(kit::ch[s])) return s;
    return -1;
}

namespace {

// The roster line is looked at first: chr_pload ends the program on a
// line whose check number does not fit, and the map would be lost.
bool roster_line_fits(int line) {
    const kit::RosterCheck c = kit::chr_check(static_cast<int16_t>(line));
    switch (c.result) {
        case kit::Check::fits: return true;
        case kit::Check::no_file: message(_("chrpara.dat がありません")); break;
        case kit::Check::no_line:
            if (c.line == 0) message(_("chrpara.dat に行がありません"));
            else message(_("chrpara.dat に %d 行目はありません (0-%d)"), line, c.line - 1);
            break;
        case kit::Check::bad: message(_("chrpara.dat %d 行目 %sのコードエラー！"), c.line, c.d.name); break;
        case kit::Check::damaged: message(_("chrpara.dat %d 行目は読めません"), c.line); break;
    }
    oto(cue_error);
    return false;
}

}  // namespace

void oku() {
    if (const int s = standing(cx, cy); s >= 0) {
        oto(cue_error);
        message(_("ここには [%d]%s がいます"), s, kit::ch[s].name);
        return;
    }
    char question[80];
    int slot = free_slot();
    if (slot >= 0) std::snprintf(question, sizeof question, _("スロット 5-24 (Enter で空きの %d)＝"), slot);
    else std::snprintf(question, sizeof question, _("スロット 5-24 (空きなし)＝"));
    if (!ask_number(question, first_map_slot, slot_count - 1, slot, slot >= 0)) return;
    // A slot in use keeps its character: placing is never a silent replacement.
    if (const data& there = kit::ch[slot]; placed(there)) {
        oto(cue_error);
        if (const int spare = free_slot(); spare >= 0)
            message(_("スロット %d には %s (%d,%d) がいます: 空きは %d"), slot, there.name, there.x, there.y, spare);
        else message(_("スロット %d には %s (%d,%d) がいます: 空きはありません"), slot, there.name, there.x, there.y);
        return;
    }
    const int line = choose_from_roster();
    if (line < 0) return;
    if (!roster_line_fits(line)) return;

    remember(take());
    data& d = kit::ch[slot];
    d = data{};  // a slot used before keeps nothing of its last character
    kit::chr_pload(static_cast<int16_t>(line), static_cast<int16_t>(slot));
    d.x = cx;
    d.y = cy;
    d.mapb = ban;
    cell(cx, cy);
    cell(cx, cy - 1);
    oto(cue_edit);
    message(_("[%d]%s を置きました"), slot, d.name);
}

void nozoku() {
    const int s = standing(cx, cy);
    if (s < 0) {
        oto(cue_error);
        message(_("ここには だれもいません"));
        return;
    }
    remember(take());
    char name[kit::name_size];
    std::snprintf(name, sizeof name, "%s", kit::ch[s].name);
    kit::ch[s] = data{};
    cell(cx, cy);
    cell(cx, cy - 1);
    oto(cue_edit);
    message(_("[%d]%s を除きました"), s, name);
}

namespace {

// A step back or on, or the refusal when there is none.
void step_key(bool stepped, const char* none) {
    if (!stepped) {
        oto(cue_error);
        message("%s", none);
        return;
    }
    follow();
    gamen();
    oto(cue_edit);
}

}  // namespace

void undo_key() { step_key(undo(), _("もう戻せません")); }
void redo_key() { step_key(redo(), _("やり直すものがありません")); }

}  // namespace mapedit
