// The editor's start, its key loop and its end, each in the order of the
// old program.
#include "chartab/chartab.h"
#include "platform/edits.h"
#include "rpgkit/screen.h"

namespace chartab {

bool start() {
    if (!rpgkit::graphics_start()) return false;
    image_alloc();
    rpgkit::p_load_with0();
    printf("\x1b[2J");
    printf("\x1b[>5h");
    ch_default();
    c_load();
    chr_load();
    midasi();
    itiran();  // the markers, the hints and the status appear with the first key
    return true;
}

void key_pass(int code) {
    k = static_cast<int16_t>(code);
    if (code != vk::key_up.code && code != vk::key_down.code) k = static_cast<int16_t>(code & 0xFF);
    marker(false);
    switch (k) {
        case '8': rpgkit::row_up(sol, ban); break;
        case '2': rpgkit::row_down(sol, ban, ban_max); break;
        case vk::key_up.code: rpgkit::page_up(ban); break;
        case vk::key_down.code: rpgkit::page_down(ban, ban_max); break;
        case '6':
            if (doko < doko_max) ++doko;
            break;
        case '4':
            if (doko > 0) --doko;
            break;
        case 'k': chip_sheet(); break;
        case ' ':
            settei(sol, dore, doko);
            vk::edits_unsaved(roster_file);
            break;
    }
    itiran();
    marker(true);
    dore = static_cast<int16_t>(ban + sol);
    hyouzi();
    // Redrawn before these: a load or a sort shows from the next key on.
    if (k == 's') chr_save();
    if (k == 'l') chr_load();
    if (k == 'q') {
        seiri();
        vk::edits_unsaved(roster_file);
    }
    pc98key(3);  // keys typed while the pass ran are thrown away
}

void key_loop() {
    do {
        pc98key(3);
        const int code = pc98key(0);
        k = 0;
        if (code == 0) continue;  // no key at all: the pass ends here
        key_pass(code);
        if (k == 'a' && !vk::quit_key("key a")) k = 0;  // held while edits are unsaved
    } while (k != 'a');
}

void finish() { rpgkit::screen_end(); }

int main() {
    if (!start()) return 1;
    key_loop();
    finish();
    return 0;
}

}  // namespace chartab
