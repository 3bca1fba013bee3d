// A small program for the toolkit's end-to-end checks.
//   rpgkit_probe        reads keys with c_key(0) and lists each result in
//                       hex, one a row, until q
//   rpgkit_probe sheet  shows the chip bank of the current folder: the sheet
//                       as page 1 holds it, and beside it the characters
//                       100-254 put together, upper half over lower half
#include <cstring>

#include "platform/console.h"
#include "platform/graphics.h"
#include "rpgkit/chips.h"
#include "rpgkit/cues.h"

namespace {

void show_sheet() {
    int driver = vk::DETECT, mode = 0;
    vk::initgraph(&driver, &mode, "");
    vk::textcursor(0);
    rpgkit::image_alloc();
    rpgkit::p_load_with0();
    rpgkit::c_load();
    for (int n = 0; n < rpgkit::chip_count; ++n)
        rpgkit::c_oki(static_cast<int16_t>(n / 16), static_cast<int16_t>(n % 16), static_cast<int16_t>(n));
    for (int k = 0; k < 78; ++k) {
        const int x = 18 + k % 11 * 2, y = k / 11 * 3 + 1;
        rpgkit::c_oki(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(100 + 2 * k));
        rpgkit::c_oki(static_cast<int16_t>(x), static_cast<int16_t>(y + 1), static_cast<int16_t>(101 + 2 * k));
    }
    vk::getch();
    rpgkit::image_free();
    vk::closegraph();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "sheet") == 0) {
        show_sheet();
        return 0;
    }
    vk::clrscr();
    for (int row = 1;; ++row) {
        const int key = rpgkit::c_key(0) & 0xFFFF;
        vk::gotoxy(1, row);
        vk::printf("%04X", key);
        if (key == 'q') return 0;
    }
}
