/*
 * Draws a menu of four once, then reads keys until one from 1 to 4 comes and returns its number.
 */
#include "web/chooser.h"

#include "platform/console.h"
#include "platform/language.h"

namespace chooser {

namespace {

using vk::gotoxy;
using vk::printf;

void show_menu() {
    gotoxy(30, 8);
    printf(_("ＶＥＳＫ　プログラム選択"));
    gotoxy(30, 12);
    printf(_("１． ランチャー"));
    gotoxy(30, 14);
    printf(_("２． アイテム編集"));
    gotoxy(30, 16);
    printf(_("３． キャラクター編集"));
    gotoxy(30, 18);
    printf(_("４． マップ編集"));
}

}  // namespace

int main() {
    vk::clrscr();
    vk::textcursor(0);
    show_menu();
    int k = 0;
    do k = vk::getch();
    while (k < '1' || k > '4');
    // The digit characters are consecutive, so '3' gives 3.
    return k - '0';
}

}  // namespace chooser
