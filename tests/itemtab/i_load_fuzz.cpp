// Fuzzes i_load: any bytes as both item files. Beyond not crashing, the
// load must keep the table whole (200 records with names of 1-19 bytes, no
// character split by the cut, the spare record 200 untouched), must not
// scroll the screen with the names it shows, and a save of what it loaded
// must load back the same, with every check number fitting.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "itemtab/itemtab.h"
#include "platform/files.h"
#include "platform/harness/harness.h"
#include "platform/sjis.h"
#include "tests/support/fuzz_screen.h"

namespace {

using itemtab::item;

[[noreturn]] void fault(const char* what, int record = -1) {
    std::fprintf(stderr, "i_load property broken: %s (record %d)\n", what, record);
    std::abort();
}

// Whether the name ends in a lead byte without its trail byte.
bool ends_in_lone_lead(std::string_view name) {
    std::size_t i = 0, last = 0;
    while (i < name.size()) {
        last = i;
        i += vk::sjis::is_lead(static_cast<uint8_t>(name[i])) && i + 1 < name.size() ? 2 : 1;
    }
    return !name.empty() && i - last == 1 && vk::sjis::is_lead(static_cast<uint8_t>(name[last]));
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// A name ending in a lone lead byte is only right when the file's word ends
// there too, or a NUL byte in it ends the name; had the word gone on, the
// cut would have split a character.
bool whole_word_somewhere(std::string_view data, std::string_view name) {
    for (std::size_t at = data.find(name); at != std::string_view::npos; at = data.find(name, at + 1)) {
        const std::size_t end = at + name.size();
        if (end == data.size() || is_blank(data[end]) || data[end] == '\0') return true;
    }
    return false;
}

void check_table(std::string_view data) {
    for (int n = 0; n < itemtab::item_count; ++n) {
        const std::size_t len = strnlen(item[n].name, sizeof item[n].name);
        if (len == 0 || len > 19) fault("a name of 0 or more than 19 bytes", n);
        const std::string_view name(item[n].name, len);
        if (ends_in_lone_lead(name) && !whole_word_somewhere(data, name)) fault("a name cut inside a character", n);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, std::size_t size) {
    const vk::Device& d = vk_fuzz::run().device();
    const std::string data(reinterpret_cast<const char*>(bytes), size);
    if (!vk::replace_file("al_item1.dat", data) || !vk::replace_file("al_item2.dat", data))
        fault("cannot write the input");

    itemtab::item_defaults();
    std::snprintf(item[itemtab::item_count].name, sizeof item[0].name, "%s", "spare");
    item[itemtab::item_count].nedan = 12345;
    const itemtab::aitemu spare = item[itemtab::item_count];
    vk::clrscr();
    vk::gotoxy(1, 1);
    vk::printf("first row");

    if (!itemtab::i_load()) fault("a readable file was not loaded");
    if (std::memcmp(&item[itemtab::item_count], &spare, sizeof spare) != 0) fault("the spare record changed");
    check_table(data);
    // A name may carry escape sequences that clear the screen; only
    // without them can the first row show whether the screen scrolled.
    if (data.find('\x1b') == std::string::npos && vk::text_row_utf8(d, 1) != "first row") fault("the screen scrolled");

    itemtab::aitemu loaded[itemtab::item_count];
    std::memcpy(loaded, item, sizeof loaded);
    if (!itemtab::write_items()) fault("the loaded table cannot be saved");
    itemtab::item_defaults();
    vk::clrscr();
    if (!itemtab::i_load()) fault("the saved files cannot be loaded");
    for (int n = 0; n < itemtab::item_count; ++n) {
        const itemtab::aitemu &a = item[n], &b = loaded[n];
        if (std::strcmp(a.name, b.name) != 0 || a.ban != b.ban || a.hani != b.hani || a.riki != b.riki ||
            a.nedan != b.nedan || a.syu != b.syu || a.tban != b.tban)
            fault("a saved record loads back different", n);
    }
    if (vk::text_rows_utf8(d) != std::string(25, '\n')) fault("a saved record's check number does not fit");
    return 0;
}
