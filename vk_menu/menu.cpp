/*
 * Draws a three-line menu, waits for one of its digits, and runs the game or the chip editor to
 * its end before the menu is drawn again; 3 leaves the loop.
 */
#include "menu.h"
#include "platform/language.h"

namespace vk_menu {

int k = 0;

namespace {

void show_menu() {
    gotoxy(30, 12);
    printf(_("１． ＧＡＭＥ開始"));
    gotoxy(30, 14);
    printf(_("２． 駒作成"));
    gotoxy(30, 16);
    printf(_("３． 終了"));
}

}  // namespace

void menu() {
    k = 0;
    clrscr();
    textcursor(0);
    while (k != '3') {
        show_menu();
        // Other keys are dropped here without a redraw.
        do k = getch();
        while (k != '1' && k != '2' && k != '3');
        if (k == '1') {
            system("vesk.exe");  // its result is not looked at
            k = 0;
            // show_menu writes only its own lines, so the rest must be cleared first.
            clrscr();
        }
        if (k == '2') {
            system("vk_chp.exe");
            k = 0;
            clrscr();
        }
        if (k == '3') {
            clrscr();
            gotoxy(30, 10);
            printf("Vesk End");
        }
    }
    textcursor(0);
}

int main() {
    menu();
    return 0;
}

}  // namespace vk_menu
