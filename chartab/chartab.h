// chartab, the character editor of the RPG family: the roster of 100
// characters in "chrpara.dat", shown ten at a time with their chips from
// "c_chip.c16" in the colours of "palett.plt".
#pragma once

#include <cstdint>
#include <string>

#include "platform/console.h"
#include "platform/graphics.h"
#include "platform/item_reader.h"
#include "rpgkit/character.h"
#include "rpgkit/chips.h"
#include "rpgkit/list_cursor.h"

namespace chartab {

using vk::clrscr;
using vk::getch;
using vk::gotoxy;
using vk::pc98key;
using vk::printf;
using vk::scanf;

using vk::cleardevice;
using vk::closegraph;
using vk::grapherrormsg;
using vk::graphresult;
using vk::initgraph;
using vk::setvisualpage;

using rpgkit::c_load;
using rpgkit::c_oki;
using rpgkit::data;
using rpgkit::image_alloc;
using rpgkit::image_free;

constexpr int roster_size = 100;  // records 0-99; record 100 is the sort's spare
constexpr const char* roster_file = "chrpara.dat";
using rpgkit::list_rows;
constexpr int ban_max = roster_size - list_rows;
constexpr int doko_max = 12;

// The longest row line: a 19-byte name and eleven numbers of six
// characters such as -32768, and its NUL. The old 80-byte buffers did not
// hold it.
constexpr int row_line_size = (rpgkit::name_size - 1) + 11 * 6 + 1;

extern data ch[roster_size + 1];

// The state of main: the top row's character, the cursor's row and
// column, the selected character and the last key.
extern int16_t ban, sol, doko, dore, k;
extern char itcpy[list_rows][row_line_size];

// roster.cpp: the table's defaults and the roster file.
void ch_default();
std::string roster_text();             // the file's bytes for records 0-99
void roster_read(vk::ItemReader& in);  // the file's records into the table
void chr_save();
void chr_load();

// editor.cpp: the list, the cursor, field editing, the sort, the chip sheet.
void midasi();  // the column titles
void itiran();  // the ten list rows from ban
void marker(bool shown);
void hyouzi();  // the hint line, then the status line
void settei(int16_t sol, int16_t dare, int16_t doko);
void seiri();       // the sort by experience
void chip_sheet();  // shows page 1 until a key

// program.cpp: start, the key loop, the end.
bool start();  // false when the graphics screen cannot be started
// The rest of a pass once its key is read: act, redraw, then s, l or q.
void key_pass(int code);
void key_loop();
void finish();
int main();

}  // namespace chartab
