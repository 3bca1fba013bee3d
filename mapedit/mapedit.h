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
#include "rpgkit/map_draw.h"
#include "rpgkit/map_file.h"
#include "rpgkit/map_tables.h"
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
using rpgkit::map_slots;
using rpgkit::plain_cell;
using rpgkit::slot_count;

// The toolkit's map: its tables as a value, its file and its drawing.
using rpgkit::chizu;
using rpgkit::empty_map;
using rpgkit::first_difference;
using rpgkit::item_name;
using rpgkit::load_map;
using rpgkit::map_file_name;
using rpgkit::map_items;
using rpgkit::MapRead;
using rpgkit::marked;
using rpgkit::masu;
using rpgkit::on_map;
using rpgkit::placed;
using rpgkit::put;
using rpgkit::Reading;
using rpgkit::standing;
using rpgkit::take;
using rpgkit::warp_on;

constexpr int view_w = 40, view_h = 23;        // cells of the view, chip rows 0-22
constexpr int status_row = 24, hint_row = 25;  // text rows under the view
constexpr int history_size = 1000;             // edits that can be undone

// The cues: a short one for the frequent edits, others for a save, a load
// and a refusal.
constexpr int16_t cue_edit = 1, cue_save = 2, cue_load = 5, cue_error = 4;

// --- view.cpp: the view, the status and hint lines -----------------------

extern int16_t ban;     // the map's number
extern int16_t pen;     // the chip that Space paints, 0-255
extern int16_t cx, cy;  // the cursor's cell on the map
extern int16_t vx, vy;  // the map cell in the view's top left corner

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
