// Fuzzes i_load: any bytes as both item files. Beyond not crashing, the
// load must keep the table whole (200 records with names of 1-19 bytes and
// no control byte, no character split by the cut, the spare record 200
// untouched), must not scroll the screen with the names it shows, and a
// save of what it loaded must load back the same, with every check number
// fitting, and the page's upload check must take what was saved. And the
// same bytes as the damage of one line of the golden files: no record but
// that line's may change, and the upload check refuses a line that is lost.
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
#include "tests/support/cp932.h"
#include "tests/support/fuzz_damage.h"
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
        i += vk_test::cp932::lead(static_cast<uint8_t>(name[i])) && i + 1 < name.size() ? 2 : 1;
    }
    return !name.empty() && i - last == 1 && vk_test::cp932::lead(static_cast<uint8_t>(name[last]));
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// A name ending in a lone lead byte is only right where the file, its
// control bytes dropped as a name drops them, has those bytes before a
// blank or its end: had the word gone on, the cut would have split a
// character. (A word may also begin behind a number that ends it.)
bool whole_word_somewhere(std::string_view data, std::string_view name) {
    std::string text;
    for (const char c : data)
        if (is_blank(c) || (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F)) text += c;
    for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
        const std::size_t end = at + name.size();
        if (end == text.size() || is_blank(text[end])) return true;
    }
    return false;
}

void check_table(std::string_view data) {
    for (int n = 0; n < itemtab::item_count; ++n) {
        const std::size_t len = strnlen(item[n].name, sizeof item[n].name);
        if (len == 0 || len > 19) fault("a name of 0 or more than 19 bytes", n);
        const std::string_view name(item[n].name, len);
        for (const char c : name)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) fault("a name holds a control byte", n);
        if (ends_in_lone_lead(name) && !whole_word_somewhere(data, name)) fault("a name cut inside a character", n);
    }
}

// Loads both files from `one` and `two` over the defaults, quietly: a
// damaged line is told on standard error.
void load(const std::string& one, const std::string& two) {
    if (!vk::replace_file("al_item1.dat", one) || !vk::replace_file("al_item2.dat", two))
        fault("cannot write the input");
    itemtab::item_defaults();
    vk::clrscr();
    const vk_fuzz::Quiet quiet;
    if (!itemtab::i_load()) fault("a readable file was not loaded");
}

bool same(const itemtab::aitemu& a, const itemtab::aitemu& b) {
    return std::strcmp(a.name, b.name) == 0 && a.ban == b.ban && a.hani == b.hani && a.riki == b.riki &&
           a.nedan == b.nedan && a.syu == b.syu && a.tban == b.tban;
}

// One line of the golden first file damaged: every other record is the
// golden one, and a line that is no record any more keeps the default.
void damaged_line(const uint8_t* bytes, std::size_t size) {
    static const std::string one = vk_fuzz::fixture("al_item1.dat"), two = vk_fuzz::fixture("al_item2.dat");
    static itemtab::aitemu golden[itemtab::item_count];
    static const bool loaded = [] {
        load(one, two);
        std::memcpy(golden, item, sizeof golden);
        return true;
    }();
    (void)loaded;
    const vk_fuzz::DamagedFile d =
        vk_fuzz::damage_line(one, bytes, size, vk_fuzz::word | vk_fuzz::cut | vk_fuzz::extra);
    load(d.text, two);
    // The page's upload check takes only what the loader takes whole.
    if (d.costs && itemtab::first_unfit_item(d.text) == -1) fault("the upload check takes a line the loader refuses");
    itemtab::aitemu fresh;
    std::memcpy(&fresh, &item[itemtab::item_count], sizeof fresh);  // the spare keeps the defaults
    for (int n = 0; n < itemtab::item_count; ++n) {
        if (n == d.line) {
            if (d.costs && !same(item[n], fresh)) fault("the damaged line's record changed", n);
            continue;
        }
        if (!same(item[n], golden[n])) fault("a damaged line changed another record", n);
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

    {
        const vk_fuzz::Quiet quiet;
        if (!itemtab::i_load()) fault("a readable file was not loaded");
    }
    if (std::memcmp(&item[itemtab::item_count], &spare, sizeof spare) != 0) fault("the spare record changed");
    check_table(data);
    // A name may carry escape sequences that clear the screen; only
    // without them can the first row show whether the screen scrolled.
    if (data.find('\x1b') == std::string::npos && vk::text_row_utf8(d, 1) != "first row") fault("the screen scrolled");

    itemtab::aitemu loaded[itemtab::item_count];
    std::memcpy(loaded, item, sizeof loaded);
    if (!itemtab::write_items()) fault("the loaded table cannot be saved");
    const int unfit = itemtab::first_unfit_item(data);
    if (unfit < -1 || unfit >= 100) fault("the upload check names no line of the file", unfit);
    for (const char* f : {"al_item1.dat", "al_item2.dat"})
        if (itemtab::first_unfit_item(vk::load_file(f).bytes) != -1) fault("the upload check refuses a saved file");
    itemtab::item_defaults();
    vk::clrscr();
    if (!itemtab::i_load()) fault("the saved files cannot be loaded");
    for (int n = 0; n < itemtab::item_count; ++n)
        if (!same(item[n], loaded[n])) fault("a saved record loads back different", n);
    if (vk::text_rows_utf8(d) != std::string(25, '\n')) fault("a saved record's check number does not fit");

    damaged_line(bytes, size);
    return 0;
}
