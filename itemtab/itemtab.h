// itemtab, the editor of the role-playing game's item table: 200 items in
// "al_item1.dat" (0-99) and "al_item2.dat" (100-199), shown ten at a time
// with their chips from the family's bank "c_chip.c16".
#pragma once

#include <cstdint>
#include <string>

#include "platform/console.h"
#include "platform/graphics.h"
#include "rpgkit/character.h"
#include "rpgkit/chips.h"
#include "rpgkit/list_cursor.h"

namespace itemtab {

using vk::clrscr;
using vk::getch;
using vk::gotoxy;
using vk::kbhit;
using vk::printf;
using vk::scanf;

using rpgkit::c_load;
using rpgkit::c_oki;
using rpgkit::image_alloc;

using rpgkit::name_size;  // the family's names: Shift-JIS, at most 19 bytes and the NUL

constexpr int item_count = 200;  // the table; record 200 is the sort's spare
constexpr int file_items = 100;  // records in each item file
// The list's top entry, at the most.
constexpr int ban_max = item_count - rpgkit::list_rows;
constexpr int kind_count = 16;
constexpr int kind_size = 6;  // a kind name of at most 4 bytes and its NUL
// Both item files, saved and loaded together: what the window is told holds unsaved edits.
constexpr const char* item_files = "al_item1.dat al_item2.dat";

// The item record ("aitemu", item), fields in the order every item file
// holds them.
struct aitemu {
    char name[name_size];
    int16_t ban;    // "number": chip of the item's picture
    int16_t hani;   // "range"
    int16_t riki;   // "power"
    int16_t nedan;  // "price"
    int16_t syu;    // "kind", 0-15: an index into the kind names
    int16_t tban;   // the second picture's chip
};

extern aitemu item[item_count + 1];
extern const char kind_names[kind_count][kind_size];

// --- items.cpp: the table's defaults and the two item files ---------------

// All 201 records as main sets them before the files are read.
void item_defaults();

// The check number ending each file line: the toolkit's weighted_check of
// the six numeric fields, one definition for the saver and the loader.
int16_t check_number(const aitemu& a);

// The file text of records first to last, a line each, as i_save writes it.
std::string item_text(int first, int last);

// Writes both files in the current folder through safe replacement. When
// either fails both keep their old contents and the result is false.
bool write_items();

// "save ﾁｭｳ" on the status line, both files, one beep when they failed.
void i_save();

// "load ﾁｭｳ" on the status line, both files into the table, the names of
// records whose check number does not fit printed behind the status text.
// A file that cannot be opened or read leaves the table as it was; the
// result is then false, `why` names the file and the reason, and `file`
// is the file.
bool i_load(std::string* why = nullptr, std::string* file = nullptr);

// --- editor.cpp: the list and its editing -----------------------------------

extern char ni[kind_count][kind_size];     // main's copy of the kind names
extern char itcpy[rpgkit::list_rows][80];  // the ten list lines

// The routines below are passed main's ban, sol, doko and dore; their
// parameters are named for what they hold, apart from those globals.
void title();                                            // the column titles
void list(int16_t top);                                  // ten rows from item `top` (ban)
void markers(int16_t row, int16_t column, bool shown);   // at sol, doko: chips 98 and 54, or chip 10 over them
void status(int16_t item_no, int16_t top, int16_t row);  // "dore ban sol" and the hint line
// settei ("setting"): field `column` (doko) of item `item_no` (dore), shown
// on list row `row` (sol), typed in or stepped on.
void settei(int16_t row, int16_t item_no, int16_t column);
void sort_by_price();  // items 0-99 by nedan

// --- program.cpp: start, the key loop, the end ------------------------------

// main's state: ban ("number"), the item in the top row (0-190); sol and
// doko ("where"), the cursor's row (0-9) and column (0-6); dore ("which"),
// the selected item ban + sol as of the last key.
extern int16_t ban, sol, doko, dore;

int start();       // 0 when the editor is up, else the exit status to end with
void pass(int k);  // one pass of the key loop for key k
void key_loop();   // until the key a
void finish();
int main();

}  // namespace itemtab
