// mapedit, the RPG family's map editor: one map of the toolkit, 50 x 50
// cells of the chip bank "c_chip.c16" with its things, placed characters,
// six numbers and warp points, drawn and edited through a view of 40 x 23
// cells and kept in "map<N>.dat" by the toolkit's own m_save.
#pragma once

#include <cstdint>
#include <string>

#include "platform/console.h"
#include "platform/graphics.h"
#include "rpgkit/character.h"
#include "rpgkit/chips.h"
#include "rpgkit/cues.h"
#include "rpgkit/map_file.h"
#include "rpgkit/roster.h"

namespace mapedit {

using vk::clrscr;
using vk::gotoxy;
using vk::printf;

using rpgkit::c_key;
using rpgkit::c_oki;
using rpgkit::c_put;
using rpgkit::data;
using rpgkit::oto;

using rpgkit::first_map_slot;
using rpgkit::map_size;
using rpgkit::slot_count;
constexpr int map_slots = slot_count - first_map_slot;  // slots 5-24 belong to the map

constexpr int view_w = 40, view_h = 23;        // cells of the view, chip rows 0-22
constexpr int status_row = 24, hint_row = 25;  // text rows under the view
constexpr int16_t plain_cell = 10;             // the cells of a new map
constexpr int16_t warp_mark = 97;              // laid see-through on a warp point's cell
constexpr int history_size = 1000;             // edits that can be undone

// The cues: a short one for the frequent edits, others for a save, a load
// and a refusal.
constexpr int16_t cue_edit = 1, cue_save = 2, cue_load = 5, cue_error = 4;

// --- tables.cpp: one map's tables as a value, and a map file read back ---

// chizu ("map"): what the toolkit holds of one map, what m_save writes.
struct chizu {
    int16_t map[map_size][map_size];
    int16_t mono[rpgkit::mono_count][4];
    data ch[map_slots];  // slots 5-24
    int16_t map_cr[rpgkit::map_cr_count];
    uint16_t warp[rpgkit::warp_count][5];
};

chizu take();  // the toolkit's tables as they are
void put(const chizu& c);
// Plain cells (chip 10), no one placed, every number 0.
chizu empty_map();

// The items of a map file, in its order: cells, things, per slot the name,
// 22 numbers and 20 of `get`, the six numbers, the warp points.
constexpr int map_items = map_size * map_size + rpgkit::mono_count * 4 +
                          map_slots * (1 + rpgkit::field_count + rpgkit::get_count) + rpgkit::map_cr_count +
                          rpgkit::warp_count * 5;
// The first item, in the file's order, in which the two differ; -1 when
// none does. Names are compared as text.
int first_difference(const chizu& a, const chizu& b);
// The item for a message, in Shift-JIS: "マス(12,30)", "ワープ 3", ...
std::string item_name(int item);

enum class Reading {
    whole,       // every item read
    damaged,     // the file breaks off (or holds text) at `first_unread`
    unreadable,  // not one item could be read, or it is no regular file
    missing,
};
struct MapRead {
    Reading how;
    int first_unread;  // map_items when whole
};
// "map<ban>.dat" into the toolkit's tables through m_load: whole, or what
// it holds over an empty map when it breaks off. Missing or unreadable:
// the tables stay as they were.
MapRead load_map(int16_t ban);
std::string map_file_name(int16_t ban);  // "map12.dat"

// --- view.cpp: the view, the status and hint lines -----------------------

extern int16_t ban;     // the map's number
extern int16_t pen;     // the chip that Space paints, 0-255
extern int16_t cx, cy;  // the cursor's cell on the map
extern int16_t vx, vy;  // the map cell in the view's top left corner

bool placed(const data& d);  // a slot in use: its name is not empty
int standing(int a, int b);  // the slot of the character on the cell, or -1
// A warp point is marked on its cell when its first two numbers are a cell
// of the map, unless all five are 0 (an entry not in use).
bool marked(int e);
int warp_on(int a, int b);  // the first warp point marked on the cell, or -1
bool on_map(int a, int b);
// masu ("cell"): map cell (a, b) at grid cell (gx, gy): its chip opaque,
// the warp mark, the character standing on it, the head of one standing
// below it.
void masu(int a, int b, int gx, int gy, bool marks);
void gamen();             // "screen": the whole view
void cell(int a, int b);  // one map cell again, when it is in view
void follow();            // scrolls the view just so far that it holds the cursor
void cursor(bool shown);  // the cursor's frame over its cell, or blanks
void status();            // the status line and the pen's picture
void hints();
// A message on the hint line, shown until the next key.
void message(const char* format, ...) __attribute__((format(printf, 1, 2)));
extern bool noted;  // a message stands on the hint line this pass
void text_again();  // the text screen anew: cursor, status, hints

// --- history.cpp: undo and redo ------------------------------------------

extern chizu saved;  // the tables as last loaded or saved
// An edit is done: `before` is what the tables were, the cursor where it was made.
void remember(const chizu& before);
bool undo();  // false when there is nothing to undo
bool redo();
void forget();   // a new map: nothing to undo or redo
bool changed();  // the tables differ from the saved ones

// --- edit.cpp: the edits --------------------------------------------------

void nuru();        // "paint": the cursor's cell with the pen
void nuritubusi();  // "fill": the same-chip area under the cursor with the pen
void toru();        // "take": the chip under the cursor as the pen
void next_pen(int step);
void oku();     // "place": a character at the cursor
void nozoku();  // "remove": the character at the cursor
void undo_key();
void redo_key();

// --- sheet.cpp, lists.cpp: the chip sheet and the lists of numbers --------

void chip_sheet();  // chooses the pen on the chip sheet
void lists();       // things, warp points and the six numbers

// --- program.cpp: start, prompts, files, the key loop, the end -----------

// A word typed at the text position, the text cursor shown meanwhile;
// true when it is a whole number ("12x" is text). A line of several words
// gives its first: the rest never answers a later prompt.
bool read_number(char (&word)[16], long& value);
// A number typed on the status line; false (with the error cue and a
// message) when text was typed or it lies outside lo-hi.
bool ask_number(const char* question, int lo, int hi, int& value);
// A y or n on the hint line; true for y.
bool ask_yes(const char* question);
void save();
void load();
bool quit();  // true when the editor is to end

bool start();          // false when the graphics screen cannot be started
bool pass(int16_t k);  // one key; false when the editor is to end
void key_loop();
void finish();
int main();

}  // namespace mapedit
