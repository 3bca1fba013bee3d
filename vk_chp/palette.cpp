// The palette, its file "paleet.dat" and the palette editor.
#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/edits.h"
#include "platform/files.h"
#include "platform/item_reader.h"
#include "platform/language.h"
#include "vk_chp/vk_chp.h"

namespace vk_chp {

int16_t rgb[16][3];

namespace {

// A value read from the file may lie outside 0-15; its bar is drawn as
// if clamped, so it never runs past its row.
int bar_end(int value) { return 13 + std::clamp(value, 0, 15); }

}  // namespace

// A missing or unreadable file beeps and changes nothing; a short one sets
// the colours it holds.
void p_load() {
    const bool found = vk::read_palette(palette_file, false, [](int i, int r, int g, int b) {
        rgb[i][0] = static_cast<int16_t>(r);
        rgb[i][1] = static_cast<int16_t>(g);
        rgb[i][2] = static_cast<int16_t>(b);
        setrgbpalette(i, rgb[i][0], rgb[i][1], rgb[i][2]);
    });
    if (!found) {
        printf("\a");
        return;
    }
    vk::edits_saved(palette_file);
}

// Text mode on the old machine: every line ends in CR LF. A failed write
// beeps and leaves the old file as it was.
void p_save() {
    std::string text;
    char line[40];
    for (const auto& c : rgb) {
        std::snprintf(line, sizeof line, "%2d %2d %2d\r\n", c[0], c[1], c[2]);
        text += line;
    }
    if (!vk::save_file(palette_file, text)) printf("\a");
    else vk::edits_saved(palette_file);
}

// Only the selected row is redrawn while the editor runs, as in the old
// program: after l the other two rows show their old values until the next p.
void p_chng(int p) {
    gotoxy(2, 21);
    printf("s=pl save / l=pl load / e=end");
    for (int i = 0; i <= 2; ++i) {
        for (int k = 13; k <= bar_end(rgb[p][i]); ++k) {
            gotoxy(k, 22 + i);
            printf(_("ﾛ                "));
        }
        gotoxy(10, 22 + i);
        printf("%2d", rgb[p][i]);
    }
    int sel = 0;
    int key = 0;
    do {
        if (kbhit()) {
            key = getch();
            gotoxy(8, 22 + sel);
            printf("  ");
            int16_t& v = rgb[p][sel];
            switch (key) {
                case '2':
                    if (sel < 2) ++sel;
                    break;
                case '8':
                    if (sel > 0) --sel;
                    break;
                case '4':
                    if (v > 0) {
                        --v;
                        vk::edits_unsaved(palette_file);
                    }
                    break;
                case '6':
                    if (v < 15) {
                        ++v;
                        vk::edits_unsaved(palette_file);
                    }
                    break;
                case 'l': p_load(); break;
                case 's': p_save(); break;
            }
            setrgbpalette(p, rgb[p][0], rgb[p][1], rgb[p][2]);
        }
        gotoxy(8, 22 + sel);
        printf(_("》%2d"), rgb[p][sel]);
        gotoxy(bar_end(rgb[p][sel]), 22 + sel);
        printf(_("ﾛ   "));
    } while (key != 'e');
    gotoxy(2, 21);
    printf("                                    ");
}

}  // namespace vk_chp
