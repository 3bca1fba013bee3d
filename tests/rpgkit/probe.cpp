// A small program for the key reader's end-to-end test: reads keys with
// c_key(0) and lists each result in hex, one a row, until q.
#include "platform/console.h"
#include "rpgkit/cues.h"

int main() {
    vk::clrscr();
    for (int row = 1;; ++row) {
        const int key = rpgkit::c_key(0) & 0xFFFF;
        vk::gotoxy(1, row);
        vk::printf("%04X", key);
        if (key == 'q') return 0;
    }
}
