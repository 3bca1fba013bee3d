// The program: start, the polling key loop, the end, each in its old order.
#include <cstdio>
#include <cstring>
#include <string>

#include "itemtab/itemtab.h"
#include "platform/cannot_start.h"
#include "platform/edits.h"
#include "platform/language.h"
#include "rpgkit/screen.h"

namespace itemtab {

int16_t ban, sol, doko, dore;

int start() {
    // The kind names in the screens' language, each within its cells.
    for (int i = 0; i < kind_count; ++i) std::snprintf(ni[i], sizeof ni[i], "%s", _(kind_names[i]));
    if (!rpgkit::graphics_start()) return 1;
    image_alloc();
    rpgkit::p_load_keep0();
    c_load();
    item_defaults();
    if (std::string why, file; !i_load(&why, &file)) {
        // A missing item file is an error, not the quiet success it once
        // was, and the screen says which.
        rpgkit::graphics_end();
        std::fprintf(stderr, "itemtab: cannot read the item file %s\n", why.c_str());
        vk::cannot_start("itemtab", file, 1);
    }
    ban = sol = doko = dore = 0;
    title();
    list(ban);
    return 0;
}

void pass(int k) {
    markers(sol, doko, false);
    switch (k) {
        case '8': rpgkit::row_up(sol, ban); break;
        case '2': rpgkit::row_down(sol, ban, ban_max); break;
        case vk::key_up.ch: rpgkit::page_up(ban); break;
        case vk::key_down.ch: rpgkit::page_down(ban, ban_max); break;
        case '6':
            if (doko < 6) ++doko;
            break;
        case '4':
            if (doko > 0) --doko;
            break;
        case ' ':
            settei(sol, dore, doko);
            vk::edits_unsaved(item_files);
            break;
    }
    // The list is drawn before a load or a sort: what they change shows
    // from the next key on, as it always did.
    list(ban);
    if (k == 's') i_save();
    if (k == 'l' && !i_load()) printf("\a");  // the table stays as it was
    markers(sol, doko, true);
    dore = static_cast<int16_t>(ban + sol);
    status(dore, ban, sol);
    if (k == 'q') {
        sort_by_price();
        vk::edits_unsaved(item_files);
    }
}

void key_loop() {
    int k = 0;
    do {
        if (!kbhit()) continue;
        k = getch();
        pass(k);
        if (k == 'a' && !vk::quit_key("key a")) k = 0;  // held while edits are unsaved
    } while (k != 'a');
}

void finish() {
    rpgkit::graphics_end();
    clrscr();
}

int main() {
    if (const int status = start(); status != 0) return status;
    key_loop();
    finish();
    return 0;
}

}  // namespace itemtab
