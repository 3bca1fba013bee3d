// The item table, its defaults and kind names, and the two item files.
#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

#include "itemtab/itemtab.h"
#include "platform/edits.h"
#include "platform/files.h"
#include "platform/item_reader.h"
#include "platform/language.h"
#include "rpgkit/character.h"

namespace itemtab {

aitemu item[item_count + 1];

const char kind_names[kind_count][kind_size] = {
    N_("武器"), N_("　鎧"), N_("道具"), N_("お金"), N_("傷薬"), N_("精神"), N_("魔矢"), N_("火炎"),
    N_("回復"), N_("氷風"), N_("停止"), N_("魅了"), N_("分身"), N_("死　"), N_("帰還"), N_("瞬移"),
};

namespace {

constexpr const char* file_names[2] = {"al_item1.dat", "al_item2.dat"};

// The six numbers ban ... tban in file order.
template <class Record>
auto numbers(Record& a) -> std::array<decltype(&a.ban), 6> {
    return {&a.ban, &a.hani, &a.riki, &a.nedan, &a.syu, &a.tban};
}

// Where the status text of i_save and i_load stands.
void status_text(const char* text) {
    gotoxy(20, 24);
    printf("%s", text);
}

// Reads the records of one file into `into`, which holds what the table
// held, and notes in `shown` the names of those whose check number does not
// fit and of those whose line is damaged: a damaged line costs only its own
// record, which keeps what it held.
void read_items(vk::ItemReader& in, const aitemu* held, aitemu* into, std::vector<std::string>& shown) {
    int shown_for = -1;  // the record whose name was noted last
    for (int n = 0; n < file_items;) {
        aitemu a = held[n];
        int16_t stored = 0;
        const rpgkit::Record r = rpgkit::read_record(in, a.name, sizeof a.name, numbers(a), stored);
        if (r == rpgkit::Record::end) break;
        if (r == rpgkit::Record::damaged_before) {
            if (shown_for != n - 1) shown.emplace_back(into[n - 1].name);
            into[n - 1] = held[n - 1];
            shown_for = n - 1;
            continue;
        }
        // The name the line gives, or the one its record keeps.
        if (r == rpgkit::Record::damaged || stored != check_number(a)) {
            shown.emplace_back(a.name[0] != '\0' ? a.name : held[n].name);
            shown_for = n;
        }
        if (r == rpgkit::Record::whole) into[n] = a;  // the record stays in the table either way
        ++n;
    }
    if (in.overran()) {
        if (shown_for != file_items - 1) shown.emplace_back(into[file_items - 1].name);
        into[file_items - 1] = held[file_items - 1];
    }
}

}  // namespace

void item_defaults() {
    for (aitemu& a : item) {
        std::snprintf(a.name, sizeof a.name, "%s", _("お金"));
        a.ban = 60;
        a.hani = 1;
        a.riki = 0;
        a.nedan = 1;
        a.syu = 0;
        a.tban = 90;
    }
}

int16_t check_number(const aitemu& a) { return rpgkit::weighted_check(numbers(a)); }

std::string item_text(int first, int last) {
    std::string text;
    char line[160];
    for (int n = first; n <= last; ++n) {
        const aitemu& a = item[n];
        const int len = std::snprintf(line, sizeof line, "%-16s %-5d %-5d %-5d %-5d %-5d %-5d %-5d%c", a.name, a.ban,
                                      a.hani, a.riki, a.nedan, a.syu, a.tban, check_number(a), '\n');
        text.append(line, static_cast<std::size_t>(len));
    }
    return text;
}

// Both files under the folder's lock, which their loader takes too, so
// two editors saving at once never leave one's first file beside the
// other's second.
bool write_items() {
    const vk::FolderLock lock(file_names[0]);
    const std::string one = item_text(0, file_items - 1), two = item_text(file_items, item_count - 1);
    return vk::save_files({{file_names[0], one}, {file_names[1], two}});
}

void i_save() {
    status_text(_("save ﾁｭｳ"));
    if (!write_items()) printf("\a");
    else vk::edits_saved(item_files);
    status_text("        ");
}

bool i_load(std::string* why, std::string* file) {
    status_text(_("load ﾁｭｳ"));
    vk::Loaded files[2];
    {
        const vk::FolderLock lock(file_names[0]);
        for (int i = 0; i < 2; ++i) files[i] = vk::load_file(file_names[i]);
    }
    for (int i = 0; i < 2; ++i)
        if (!files[i].found) {
            if (why) *why = std::string(file_names[i]) + ": " + files[i].why;
            if (file) *file = file_names[i];
            status_text("        ");
            return false;
        }
    // Both files are read into a copy, so a file that cannot be read leaves
    // every unsaved edit in the table.
    aitemu copy[item_count];
    std::memcpy(copy, item, sizeof copy);
    std::vector<std::string> shown;
    bool damaged = false;
    for (int i = 0; i < 2; ++i) {
        vk::ItemReader in(files[i].bytes);
        read_items(in, item + i * file_items, copy + i * file_items, shown);
        damaged = vk::tell_damaged(file_names[i], in) || damaged;
    }
    std::memcpy(item, copy, sizeof copy);
    if (damaged) printf("\a");
    vk::edits_saved(item_files);
    // The names go on behind the status text; those that would scroll the
    // screen are left out.
    int col = 28, row = 24;
    for (const std::string& name : shown) {
        const std::string text = " " + name + " ";
        if (!vk::text_end(text, col, row)) continue;
        printf("%s", text.c_str());
    }
    status_text("        ");
    return true;
}

}  // namespace itemtab
