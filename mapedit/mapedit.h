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

extern bool grid;  // a grid drawn over the view

void gamen();             // "screen": the whole view
void cell(int a, int b);  // one map cell again, when it is in view
void follow();            // scrolls the view just so far that it holds the cursor
void cursor(bool shown);  // the cursor's frame over its cell, or blanks
// The status line: the cell's chip and the pen as numbers and pictures,
// who stands on the cell and where a warp point on it leads.
void status();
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
void toru_at(int a, int b);
void next_pen(int step);
int free_slot();  // the first slot 5-24 no one holds, or -1
void oku();       // "place": a character at the cursor, chosen by name
void nozoku();    // "remove": the character at the cursor
void undo_key();
void redo_key();

// --- areas.cpp: a rectangle filled, an area copied and pasted as a stamp ---

// The first press of `b` or `v` marks a corner at the cursor, the second
// takes the rectangle between it and the cursor: `b` fills it with the
// pen, `v` copies it as the stamp. Esc drops the mark; the other key marks
// anew.
extern int16_t marking;  // 'b' or 'v' while a corner is marked, else 0
void corner_key(int16_t k);
void drop_mark();
// The stamp pasted with its top left corner at the cursor: its cells, and
// with `all` the characters and warp points copied with it, each into a
// slot or entry that is free.
void oshi(bool all);  // "press": the stamp

// --- mouse.cpp: the mouse on the view --------------------------------------

// A click moves the cursor to the cell, a drag paints the cells it passes
// (one undo step), a right click takes the cell's chip as the pen, the
// wheel scrolls the view (sideways with Shift).
void nezumi(const vk::Mouse& m);  // "mouse"
// The cell of the view under a pixel, false off the view (the text rows).
bool view_cell(int x, int y, int& a, int& b);

// --- sheet.cpp, lists.cpp, overview.cpp: screens of their own ---------------

void chip_sheet();  // chooses the pen on the chip sheet
void lists();       // things, warp points and the six numbers
void zentai();      // "the whole": all 50 x 50 cells at 8 x 8, the view framed, to jump

// --- cast.cpp: characters chosen by name from the roster -------------------

// The roster "chrpara.dat" ten to a screen, name, picture and line: the
// line chosen, or -1 when Esc leaves it.
int choose_from_roster();
// Every placed character again from the roster line of its name, keeping
// its x, y, mapb and get; what changed, and the names missing from the
// roster or found twice there, listed on a screen of their own.
void refresh_cast();
// Where a warp point is marked from the cursor's cell.
void warp_here();

// --- program.cpp: start, prompts, files, the key loop, the end -----------

// What was typed at a prompt.
enum class Typed { number, text, nothing, left };  // left: Esc left the prompt
// A word typed at the text position, the text cursor shown meanwhile: a
// whole number ("12x" is text), Enter alone, or Esc. A line of several
// words gives its first: the rest never answers a later prompt.
Typed read_number(char (&word)[16], long& value);
// A number typed on the status line. False, with nothing changed, when Esc
// leaves the prompt, or (with the error cue and a message) text was typed
// or it lies outside lo-hi. Enter alone takes `value` as it is when the
// question offers it (`offered`), and else leaves the prompt too.
bool ask_number(const char* question, int lo, int hi, int& value, bool offered = false);
// A y or n on the hint line; true for y (Esc and any other key are n).
bool ask_yes(const char* question);
void save();
void load();
void new_map();  // plain cells under the first number that has no file
bool quit();     // true when the editor is to end

bool start();          // false when the graphics screen cannot be started
bool pass(int16_t k);  // one key; false when the editor is to end
void pass_mouse(const vk::Mouse& m);
void key_loop();
void finish();
int main();

}  // namespace mapedit
