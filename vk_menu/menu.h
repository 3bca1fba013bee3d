// The launcher: a text menu that starts the game or the chip editor on the
// same screen and comes back when it ends.
#pragma once

#include "platform/console.h"

namespace vk_menu {

using vk::clrscr;
using vk::getch;
using vk::gotoxy;
using vk::printf;
using vk::system;
using vk::textcursor;

extern int k;  // the menu key last read, 0 when none is pending

void menu();
int main();  // the program: the menu until 3

}  // namespace vk_menu
