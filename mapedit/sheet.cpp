// Choosing the pen on the chip sheet of page 1, with a frame over the
// chip: the frame is text, so the sheet itself is never drawn on.
#include "mapedit/mapedit.h"
#include "platform/language.h"

namespace mapedit {

namespace {

// Chip n stands in column n / 16 and row n mod 16 of the sheet.
void frame(int n, bool shown) {
    gotoxy(2 * (n / 16) + 1, n % 16 + 1);
    printf(shown ? _("□") : "  ");
}

void about(int n) {
    gotoxy(36, 2);
    printf(_("チップ %3d"), n);
    gotoxy(36, 4);
    printf(_("8246  選ぶ"));
    gotoxy(36, 5);
    printf(_("SPC   このチップで塗る"));
    gotoxy(36, 6);
    printf(_("e     やめる"));
}

}  // namespace

void chip_sheet() {
    int n = pen;
    clrscr();
    vk::setvisualpage(1);
    for (;;) {
        frame(n, true);
        about(n);
        const int16_t k = c_key(0);
        frame(n, false);
        if (k == '8' && n % 16 > 0) --n;
        if (k == '2' && n % 16 < 15) ++n;
        if (k == '4' && n >= 16) n -= 16;
        if (k == '6' && n < rpgkit::chip_count - 16) n += 16;
        if (k == ' ' || k == '\r') pen = static_cast<int16_t>(n);
        if (k == ' ' || k == '\r' || k == 'e' || k == 'k' || k == 0x1B) break;
    }
    vk::setvisualpage(0);
    text_again();
}

}  // namespace mapedit
