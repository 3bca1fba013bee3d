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
    printf(_("クリック そのチップで塗る"));
    gotoxy(36, 7);
    printf(_("e ESC やめる"));
}

}  // namespace

void chip_sheet() {
    int n = pen;
    clrscr();
    vk::setvisualpage(1);
    for (;;) {
        frame(n, true);
        about(n);
        const rpgkit::CInput in = rpgkit::c_input();
        frame(n, false);
        // A click on a chip of the sheet takes it, as Space does.
        if (in.is_mouse) {
            const int col = in.mouse.x / 16, row = in.mouse.y / 16;
            if (in.mouse.act != vk::MouseAct::press || in.mouse.buttons != vk::mouse_left || col >= 16 || row >= 16)
                continue;
            pen = static_cast<int16_t>(col * 16 + row);
            break;
        }
        const int16_t k = in.key;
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
