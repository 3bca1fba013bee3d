// Areas of the map: a rectangle filled with the pen, and an area copied as
// a stamp and pressed elsewhere, each one step to undo.
#include <algorithm>
#include <array>
#include <vector>

#include "mapedit/mapedit.h"
#include "platform/language.h"

namespace mapedit {

// Turns two presses of the same key into a rectangle, and either fills it with the pen or copies
// it into a stamp that stays in memory and can be pressed at the cursor again and again. marking
// holds the key whose second corner is awaited, or 0, and the corner noted counts only while it is
// set. A copy takes cells, people and warps together; whether the last two go down again is
// decided at pressing. Filling and pressing hand over a snapshot for undo only when something
// changes.
int16_t marking;

namespace kit = rpgkit;

namespace {

int16_t mark_x, mark_y;  // the corner marked

// The stamp: its cells column by column, and what was copied with them,
// at places counted from its top left corner.
struct Stamp {
    // A w of 0 means nothing has been copied yet: a copied box is at least one cell wide, so oshi
    // tests this alone.
    int w = 0, h = 0;
    std::vector<int16_t> cells;
    std::vector<data> people;
    std::vector<std::array<uint16_t, 5>> warps;
} stamp;

struct Box {
    int left, top, right, bottom;  // inclusive
};

Box marked_box() {
    // The corners may come in either order: a mark at (7,2) with the cursor at (3,5) gives left 3,
    // top 2, right 7, bottom 5.
    return {std::min<int>(mark_x, cx), std::min<int>(mark_y, cy), std::max<int>(mark_x, cx), std::max<int>(mark_y, cy)};
}

bool inside(const Box& b, int a, int c) { return a >= b.left && a <= b.right && c >= b.top && c <= b.bottom; }

void fill_box(const Box& b) {
    bool any = false;
    // Looks for one cell that differs from the pen first, so filling an area already filled adds
    // no undo step; the snapshot must be taken before the first cell is written.
    for (int a = b.left; a <= b.right && !any; ++a)
        for (int c = b.top; c <= b.bottom; ++c) any |= kit::map[a][c] != pen;
    if (any) {
        remember(take());
        for (int a = b.left; a <= b.right; ++a)
            for (int c = b.top; c <= b.bottom; ++c) kit::map[a][c] = pen;
        gamen();
    }
    oto(cue_edit);
    message(_("(%d,%d)-(%d,%d) を %d で塗りました"), b.left, b.top, b.right, b.bottom, pen);
}

void copy_box(const Box& b) {
    stamp = Stamp{b.right - b.left + 1, b.bottom - b.top + 1, {}, {}, {}};
    for (int a = b.left; a <= b.right; ++a)
        for (int c = b.top; c <= b.bottom; ++c) stamp.cells.push_back(kit::map[a][c]);
    for (int s = first_map_slot; s < slot_count; ++s)
        if (placed(kit::ch[s]) && inside(b, kit::ch[s].x, kit::ch[s].y)) {
            data d = kit::ch[s];
            d.x = static_cast<int16_t>(d.x - b.left);
            d.y = static_cast<int16_t>(d.y - b.top);
            stamp.people.push_back(d);
        }
    for (int e = 0; e < kit::warp_count; ++e)
        if (marked(e) && inside(b, kit::warp[e][0], kit::warp[e][1])) {
            std::array<uint16_t, 5> w;
            std::copy(kit::warp[e], kit::warp[e] + 5, w.begin());
            w[0] = static_cast<uint16_t>(w[0] - b.left);
            w[1] = static_cast<uint16_t>(w[1] - b.top);
            stamp.warps.push_back(w);
        }
    oto(cue_edit);
    message(_("%dx%d を写しました (人物 %d, ワープ %d): p で押す, P で人物とワープも"), stamp.w, stamp.h,
            static_cast<int>(stamp.people.size()), static_cast<int>(stamp.warps.size()));
}

int free_warp() {
    for (int e = 0; e < kit::warp_count; ++e) {
        const uint16_t* w = kit::warp[e];
        // An entry is free when all five of its numbers are 0.
        if ((w[0] | w[1] | w[2] | w[3] | w[4]) == 0) return e;
    }
    return -1;
}

}  // namespace

void corner_key(int16_t k) {
    // A different key does not finish the pending area but starts a new one at the cursor.
    if (marking != k) {
        marking = k;
        mark_x = cx;
        mark_y = cy;
        message(_("角 (%d,%d): もう一つの角で %c, ESC でやめます"), cx, cy, k);
        return;
    }
    marking = 0;
    if (k == 'b') fill_box(marked_box());
    else copy_box(marked_box());
}

void drop_mark() { marking = 0; }

void oshi(bool all) {
    if (stamp.w == 0) {
        oto(cue_error);
        message(_("写したものがありません: v で角を二つ決めて写します"));
        return;
    }
    const chizu before = take();
    // Cells lie column by column, so in a stamp 3 high the cell (2,1) is number 2 * 3 + 1 = 7.
    // What falls off the map is skipped.
    for (int i = 0; i < stamp.w; ++i)
        for (int j = 0; j < stamp.h; ++j)
            if (on_map(cx + i, cy + j)) kit::map[cx + i][cy + j] = stamp.cells[i * stamp.h + j];
    int people = 0, warps = 0, left_out = 0;
    if (all) {
        for (const data& p : stamp.people) {
            // The slot is looked up anew for each person, since the one before may have taken a
            // slot.
            const int a = cx + p.x, b = cy + p.y, slot = free_slot();
            if (!on_map(a, b) || standing(a, b) >= 0 || slot < 0) {
                ++left_out;
                continue;
            }
            kit::ch[slot] = p;
            kit::ch[slot].x = static_cast<int16_t>(a);
            kit::ch[slot].y = static_cast<int16_t>(b);
            kit::ch[slot].mapb = ban;
            ++people;
        }
        for (const auto& w : stamp.warps) {
            const int a = cx + w[0], b = cy + w[1], e = free_warp();
            if (!on_map(a, b) || e < 0) {
                ++left_out;
                continue;
            }
            std::copy(w.begin(), w.end(), kit::warp[e]);
            kit::warp[e][0] = static_cast<uint16_t>(a);
            kit::warp[e][1] = static_cast<uint16_t>(b);
            ++warps;
        }
    }
    // Compared after cells, people and warps are all down, so one press is at most one undo step.
    if (first_difference(take(), before) >= 0) remember(before);
    gamen();
    if (left_out > 0) {
        oto(cue_error);
        message(_("押しました (人物 %d, ワープ %d); 空きか場所がなく %d つ入れませんでした"), people, warps, left_out);
    } else {
        oto(cue_edit);
        if (all) message(_("押しました (人物 %d, ワープ %d)"), people, warps);
        else message(_("押しました"));
    }
}

}  // namespace mapedit
