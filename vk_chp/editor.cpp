// The editor's start, key loop and end. The text screen is never cleared:
// the program writes over what it finds, and its texts stay after it ends.
#include "platform/edits.h"
#include "platform/language.h"
#include "vk_chp/vk_chp.h"

namespace vk_chp {

namespace {

// The keys that change the chip on the grid or another in the table.
bool edits_chips(int key) {
    switch (key) {
        case ' ':
        case '0':
        case '5':
        case '-':
        case '/':
        case '*':
        case 'n':
        case 'r':
        case 'c':
        case vk::key_up.ch:
        case vk::key_down.ch:
        case vk::key_left.ch:
        case vk::key_right.ch: return true;
        default: return false;
    }
}

constexpr const char* hints[] = {
    N_("a=終了"),  "s=save",        "l=load",        N_("/=塗潰し"),  N_("*=ﾁｪｯｶ"),
    N_("-=ﾍﾟｲﾝﾄ"), N_("7or9=色変"), N_("0or5=色消"), N_("p=ﾊﾟﾚｯﾄ変"), N_("h=ﾊﾟﾀｰﾝ変"),
    "b=c_box",     "c=copy",        N_("r=色入替"),  N_("n=白抜き"),  N_("ｶｰｿﾙ=上下左右"),
};

void swatches() {
    for (int i = 0; i <= 15; ++i) {
        setcolor(i);
        for (int k = 0; k <= 14; ++k) line(16 * i + 16, 290 + k, 16 * i + 30, 290 + k);
    }
}

// Drawn in colour 15, the colour the last swatch left set.
void frames() {
    rectangle(15, 15, 273, 273);
    rectangle(299, 19, 318, 38);
    rectangle(14, 286, 273, 319);
}

void texts() {
    int row = 4;
    for (const char* hint : hints) {
        gotoxy(37, row++);
        printf("%s", _(hint));
    }
    gotoxy(2, 22);
    printf("red  :");
    gotoxy(2, 23);
    printf("green:");
    gotoxy(2, 24);
    printf("blue :");
}

void marks(const char* cursor, const char* colour) {
    gotoxy(2 * x + 1, y + 1);
    printf("%s", cursor);
    gotoxy(2 * iro + 3, 20);
    printf("%s", colour);
}

}  // namespace

void start() {
    int driver = vk::PC98EGC, mode = vk::PC98C16;
    vk::registerfarbgidriver(vk::PC98EGC_driver_far);
    vk::initgraph(&driver, &mode, "");
    // Colours the file does not set keep the screen's start-up palette.
    for (int i = 0; i <= 15; ++i) {
        int r = 0, g = 0, b = 0;
        vk::getrgbpalette(i, &r, &g, &b);
        rgb[i][0] = static_cast<int16_t>(r);
        rgb[i][1] = static_cast<int16_t>(g);
        rgb[i][2] = static_cast<int16_t>(b);
    }
    p_load();
    swatches();
    frames();
    texts();
    c_alloc();
    if (!c_load()) c_hyouzi(c_b);  // no file: the blank bank is what the grid shows
    hyouzi_a();
    show_marker();
}

// Letters are lower case only; any key without a command does nothing.
// clang-format off: one line a key, as a table
void do_key(int key) {
    switch (key) {
        case '2':
            if (y < 16) ++y;
            break;
        case '8':
            if (y > 1) --y;
            break;
        case '4':
            if (x > 1) --x;
            break;
        case '6':
            if (x < 16) ++x;
            break;
        case 'l':
            c_load();
            hyouzi_a();
            break;
        case 's':
            c_save();
            hyouzi_a();
            break;
        case 'h': c_set(); break;
        case ' ': nuri(x, y, iro); break;
        case '0': nuri(x, y, 1); break;  // the old program's "erase" key paints colour 1
        case '5': nuri(x, y, 0); break;
        case '7':
            if (iro > 0) --iro;
            break;
        case '9':
            if (iro < 15) ++iro;
            break;
        case '-': peint(x - 1, y - 1); break;
        case '/': nuri_all(); break;
        case '*': checker(); break;
        case 'n': siro_nuki(); break;
        case vk::key_up.ch:
        case vk::key_down.ch:
        case vk::key_left.ch:
        case vk::key_right.ch: tateyoko(key); break;
        case 'r': p_irekae(); break;
        case 'c': c_copy(); break;
        case 'b': c_box(); break;
        case 'p': p_chng(iro); break;
    }
    if (edits_chips(key)) vk::edits_unsaved(chip_file);
}
// clang-format on

// The marks are printed on every pass, key or not. With unsaved edits the
// first 'a' is held: only a second one straight after it ends the editor.
void key_loop() {
    int key = 0;
    do {
        if (kbhit()) {
            marks("  ", "  ");
            key = getch();
            do_key(key);
            if (key == 'a' && !vk::quit_key("key a")) key = 0;
        }
        marks(_("□"), _("▲"));
    } while (key != 'a');
}

void finish() {
    vk::cleardevice();
    c_free();
    vk::closegraph();
}

int main() {
    start();
    key_loop();
    finish();
    return 0;
}

}  // namespace vk_chp
