// Characters by name: the roster to choose from, ten to a screen, every
// placed character brought up to date from the roster line of its name,
// and a warp point marked from the cursor's cell.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "mapedit/mapedit.h"
#include "platform/files.h"
#include "platform/language.h"
#include "rpgkit/list_cursor.h"
#include "rpgkit/roster_check.h"

namespace mapedit {

namespace kit = rpgkit;

namespace {

// Reads chrpara.dat afresh into a list of members, which serves both the choosing screen and the
// renewal of placed characters; the file itself is only read here. Both screens cover the map, so
// each ends by drawing the map again and only then gives its message. The renewal and the marking
// of a warp take a snapshot before they write and keep it for undo only if the map data then
// differs.
constexpr int16_t row_marker = 98, plain = 10;
constexpr int first_row = 4;  // the text row of the first entry; its picture's head stands on the row above

struct Member {
    int line;  // in chrpara.dat, 0 the first
    data d;
    bool whole;  // read whole with its check number fitting
};

// The roster's lines as chr_pload reads them: a damaged line is one line
// that cannot be taken, a line the one before spilled into is read again.
std::vector<Member> roster() {
    // A missing file and a file without lines both give an empty list; choose_from_roster loads
    // the file again to tell them apart.
    std::vector<Member> out;
    const vk::Loaded file = vk::load_file("chrpara.dat");
    if (!file.found) return out;
    vk::ItemReader in(file.bytes);
    for (int n = 0;;) {
        data d{};
        const kit::Line line = kit::chr_read(in, d);
        if (line == kit::Line::damaged_before) continue;
        if (line == kit::Line::end) break;
        // A damaged line is listed and counted too, so the numbers of the lines after it stay
        // those of the file.
        out.push_back({n++, d, line == kit::Line::read});
    }
    return out;
}

bool same_name(const data& a, const data& b) { return std::strncmp(a.name, b.name, kit::name_size) == 0; }

// The entry's figure: the upper chip over the lower, or one chip alone.
void figure(int gy, const data& d) {
    if (d.saiz == 1) {
        c_put(2, static_cast<int16_t>(gy), d.chr);
        return;
    }
    // A two-chip figure has its upper chip at d.chr and its lower one at the next number, a row
    // further down.
    c_put(2, static_cast<int16_t>(gy - 1), d.chr);
    c_put(2, static_cast<int16_t>(gy), static_cast<int16_t>(d.chr + 1));
}

void draw(const std::vector<Member>& members, int top) {
    vk::cleardevice();
    clrscr();
    gotoxy(3, 1);
    printf(_("chrpara.dat の人物から選ぶ (%d 人)"), static_cast<int>(members.size()));
    gotoxy(8, 2);
    printf(_("絵   行  名前"));
    for (int i = 0; i < kit::list_rows && top + i < static_cast<int>(members.size()); ++i) {
        const Member& m = members[top + i];
        // Picture rows count from 0 and text rows from 1, hence the 1 taken off: entry 0 has its
        // lower chip at picture row 3, which is text row 4.
        figure(first_row - 1 + 2 * i, m.d);
        gotoxy(11, first_row + 2 * i);
        printf("%4d  %s%s", m.line, m.d.name, m.whole ? "" : _(" (読めません)"));
    }
    gotoxy(1, hint_row);
    printf(_("8 2 選ぶ  ↑↓ 10人ずつ  Enter クリック 置く  ESC やめる"));
}

void marker(int sol, bool shown) {
    c_oki(0, static_cast<int16_t>(first_row - 1 + 2 * sol), shown ? row_marker : plain);
}

void back_to_map() {
    vk::cleardevice();
    gamen();
    text_again();
}

}  // namespace

// Returns the line number in chrpara.dat, or -1 when the list is empty or the choice is given up.
// An entry shown as unreadable can be chosen like the others.
int choose_from_roster() {
    const std::vector<Member> members = roster();
    if (members.empty()) {
        oto(cue_error);
        message(vk::load_file("chrpara.dat").found ? _("chrpara.dat に人物がいません") : _("chrpara.dat がありません"));
        return -1;
    }
    const int count = static_cast<int>(members.size());
    // The last page stays full: 23 members give a last top of 13, and ten or fewer give 0.
    const int last_top = std::max(count - kit::list_rows, 0);
    int16_t top = 0, sol = 0;
    int chosen = -1;
    draw(members, top);
    for (;;) {
        // The marker stands only while input is awaited; it is taken off before sol can change, so
        // none is left on the old row.
        marker(sol, true);
        const kit::CInput in = kit::c_input();
        marker(sol, false);
        const int16_t old_top = top;
        if (in.is_mouse) {
            // Each entry answers on two text rows, its own and the one above: y = 70 is text row
            // 5, and (5 - 3) / 2 picks entry 1. Rows above the list need their own test, as the
            // division rounds toward zero and row 2 would also give entry 0.
            const int i = (in.mouse.y / 16 + 1 - (first_row - 1)) / 2;
            if (in.mouse.act != vk::MouseAct::press || in.mouse.buttons != vk::mouse_left ||
                in.mouse.y / 16 + 1 < first_row - 1 || i >= kit::list_rows || top + i >= count)
                continue;
            chosen = top + i;
            break;
        }
        switch (in.key) {
            case '8': kit::row_up(sol, top); break;
            case '2':
                // row_down is told the last top but not the count, so this test keeps the cursor
                // off the empty rows of a short list.
                if (top + sol + 1 < count) kit::row_down(sol, top, last_top);
                break;
            case vk::key_up.code: kit::page_up(top); break;
            case vk::key_down.code: kit::page_down(top, last_top); break;
            case '\r': chosen = top + sol; break;
            case 0x1B: break;
            default: continue;
        }
        // The breaks in the switch leave only the switch; this one ends the loop. After ESC chosen
        // is still -1.
        if (in.key == '\r' || in.key == 0x1B) break;
        if (top + sol >= count) sol = static_cast<int16_t>(count - 1 - top);
        if (top != old_top) draw(members, top);
    }
    back_to_map();
    if (chosen < 0) {
        message(_("やめました"));
        return -1;
    }
    return members[chosen].line;
}

// A placed character is renewed only when exactly one roster line bears its name, that line was
// read whole and chr_check confirms it. The others stay as they are and are reported with the
// reason.
void refresh_cast() {
    const std::vector<Member> members = roster();
    const chizu before = take();
    std::vector<std::string> report;
    int updated = 0, left = 0;
    for (int s = first_map_slot; s < slot_count; ++s) {
        data& d = kit::ch[s];
        if (!placed(d)) continue;
        const Member* found = nullptr;
        int times = 0;
        for (const Member& m : members)
            if (same_name(m.d, d)) {
                found = &m;
                ++times;
            }
        char text[120];
        int n = std::snprintf(text, sizeof text, "[%2d] %-19s ", s, d.name);
        // The count is tested first because found is null when no name matched.
        if (times != 1 || !found->whole ||
            kit::chr_check(static_cast<int16_t>(found->line)).result != kit::Check::fits) {
            ++left;
            std::snprintf(text + n, sizeof text - n, _("%s: そのまま"),
                          times == 0  ? _("名簿にいません")
                          : times > 1 ? _("名簿に二人以上います")
                                      : _("名簿の行が読めません"));
            report.push_back(text);
            continue;
        }
        data fresh = found->d;
        // Place, map number and the get array belong to the placed character, so they are carried
        // over before comparing and never show up as changes.
        fresh.x = d.x;
        fresh.y = d.y;
        fresh.mapb = d.mapb;
        std::memcpy(fresh.get, d.get, sizeof d.get);
        const auto now = kit::fields(d), then = kit::fields(fresh);
        std::string what;
        // Both pointer lists reach into d and fresh, so the names of the changed fields must be
        // gathered before d is overwritten.
        for (int k = 0; k < kit::field_count; ++k)
            if (*now[k] != *then[k]) what += std::string(what.empty() ? "" : " ") + kit::field_names[k];
        // A character that already agrees with its line is reported but counts neither as updated
        // nor as left.
        if (what.empty()) {
            std::snprintf(text + n, sizeof text - n, _("変わりません"));
        } else {
            ++updated;
            std::snprintf(text + n, sizeof text - n, _("%d 行目から: %s"), found->line, what.c_str());
            d = fresh;
        }
        report.push_back(text);
    }
    if (first_difference(take(), before) >= 0) remember(before);

    vk::cleardevice();
    clrscr();
    gotoxy(3, 1);
    printf(_("chrpara.dat から置いた人物を新しく: %d 人が変わり、%d 人はそのまま"), updated, left);
    for (std::size_t i = 0; i < report.size(); ++i) {
        gotoxy(3, static_cast<int>(i) + 3);
        printf("%.76s", report[i].c_str());
    }
    if (report.empty()) {
        gotoxy(3, 3);
        printf(_("置いた人物はいません"));
    }
    gotoxy(1, hint_row);
    printf(_("何かキーでマップへ"));
    oto(left > 0 ? cue_error : cue_edit);
    c_key(0);
    back_to_map();
    message(_("人物を新しくしました: %d 人が変わり、%d 人はそのまま"), updated, left);
}

void warp_here() {
    // Offers the warp already on this cell, else the first free entry. With neither, e stays -1
    // and Enter has no number to stand for, so one must be typed.
    int e = warp_on(cx, cy);
    if (e < 0)
        for (int i = 0; i < kit::warp_count && e < 0; ++i) {
            const uint16_t* w = kit::warp[i];
            if ((w[0] | w[1] | w[2] | w[3] | w[4]) == 0) e = i;
        }
    char question[80];
    if (e >= 0) std::snprintf(question, sizeof question, _("(%d,%d) のワープ 0-19 (Enter で %d)＝"), cx, cy, e);
    else std::snprintf(question, sizeof question, _("(%d,%d) のワープ 0-19 (空きなし)＝"), cx, cy);
    if (!ask_number(question, 0, kit::warp_count - 1, e, e >= 0)) return;
    // The three numbers whose meaning no file gives, each kept by Enter.
    int rest[3];
    // Nothing is written until all the questions are answered, so giving up at any of them leaves
    // the warp as it was.
    for (int k = 0; k < 3; ++k) {
        // Shown signed but accepted either way: -1 and 65535 end as the same 16 bits when stored.
        rest[k] = static_cast<int16_t>(kit::warp[e][k + 2]);
        std::snprintf(question, sizeof question, _("ワープ %d の数%d (Enter で %d)＝"), e, k + 2, rest[k]);
        if (!ask_number(question, -32768, 65535, rest[k], true)) return;
    }
    const chizu before = take();
    const int old_x = kit::warp[e][0], old_y = kit::warp[e][1];
    kit::warp[e][0] = static_cast<uint16_t>(cx);
    kit::warp[e][1] = static_cast<uint16_t>(cy);
    for (int k = 0; k < 3; ++k) kit::warp[e][k + 2] = static_cast<uint16_t>(rest[k]);
    if (first_difference(take(), before) >= 0) remember(before);
    // The warp may have moved here from another cell, which is redrawn after the change so that it
    // shows its present state.
    if (on_map(old_x, old_y)) cell(old_x, old_y);
    cell(cx, cy);
    oto(cue_edit);
    message(_("ワープ %d を (%d,%d) に置きました"), e, cx, cy);
}

}  // namespace mapedit
