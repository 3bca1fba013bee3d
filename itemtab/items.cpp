// The item table, its defaults and kind names, and the two item files.
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "itemtab/itemtab.h"
#include "platform/edits.h"
#include "platform/files.h"
#include "platform/sjis.h"
#include "rpgkit/character.h"

namespace itemtab {

aitemu item[item_count + 1];

const char kind_names[kind_count][kind_size] = {
    "武器", "　鎧", "道具", "お金", "傷薬", "精神", "魔矢", "火炎",
    "回復", "氷風", "停止", "魅了", "分身", "死　", "帰還", "瞬移",
};

namespace {

constexpr const char* file_names[2] = {"al_item1.dat", "al_item2.dat"};

// The six numbers ban ... tban in file order.
template <class Record>
auto numbers(Record& a) -> std::array<decltype(&a.ban), 6> {
    return {&a.ban, &a.hani, &a.riki, &a.nedan, &a.syu, &a.tban};
}

constexpr int text_columns = 80, text_rows = 25;  // the text screen

// Where the status text of i_save and i_load stands.
void status_text(const char* text) {
    gotoxy(20, 24);
    printf("%s", text);
}

// The console's cursor after `text` written at (col, row): a two-byte
// character never straddles two rows, and writing the last cell of a row
// moves to the next. False when the text would move past row 25, which
// scrolls the screen.
bool fits(const std::string& text, int& col, int& row) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        int width = 1;
        if (vk::sjis::is_lead(static_cast<uint8_t>(text[i])) && i + 1 < text.size() &&
            vk::sjis::is_trail(static_cast<uint8_t>(text[i + 1]))) {
            width = 2;
            ++i;
            if (col == text_columns) col = 1, ++row;
        }
        if (row > text_rows) return false;
        col += width;
        if (col > text_columns) col = 1, ++row;
        if (row > text_rows) return false;
    }
    return true;
}

struct FileReading {
    bool ok = true;
    std::string why;
};

// Reads the records of one file into `into`, the names of those whose check
// number does not fit into `damaged`. A line that breaks off (a missing or
// non-numeric field, or a name that begins with a NUL byte) leaves its
// record and all after it as they were, and its name is shown too.
FileReading read_file(const char* file, aitemu* into, std::vector<std::string>& damaged) {
    std::FILE* f = std::fopen(file, "r");
    if (f == nullptr) return {false, std::string(file) + ": " + std::strerror(errno)};
    for (int n = 0; n < file_items; ++n) {
        aitemu a = into[n];
        if (!rpgkit::scan_name(f, a.name)) break;
        bool whole = true;
        for (int16_t* field : numbers(a)) whole = whole && rpgkit::scan_number(f, *field);
        int16_t stored = 0;
        whole = whole && rpgkit::scan_number(f, stored);
        if (!whole || a.name[0] == '\0') {  // an empty name (a NUL byte) would save as no word at all
            if (a.name[0] != '\0') damaged.emplace_back(a.name);
            break;
        }
        if (stored != check_number(a)) damaged.emplace_back(a.name);
        into[n] = a;  // the record stays in the table either way
    }
    FileReading result;
    if (std::ferror(f)) result = {false, std::string(file) + ": " + std::strerror(errno)};
    std::fclose(f);
    return result;
}

}  // namespace

void item_defaults() {
    for (aitemu& a : item) {
        std::snprintf(a.name, sizeof a.name, "%s", "お金");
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

bool write_items() {
    // What the first file held, to put back when the second cannot be written.
    std::string old;
    bool had_old = false, was_missing = false;
    if (std::FILE* f = std::fopen(file_names[0], "rb")) {
        char buf[4096];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) old.append(buf, n);
        had_old = !std::ferror(f);
        std::fclose(f);
    } else {
        was_missing = errno == ENOENT;
    }
    if (!vk::save_file(file_names[0], item_text(0, file_items - 1))) return false;
    if (vk::save_file(file_names[1], item_text(file_items, item_count - 1))) return true;
    if (had_old) vk::replace_file(file_names[0], old);
    else if (was_missing) std::remove(file_names[0]);
    return false;
}

void i_save() {
    status_text("save ﾁｭｳ");
    if (!write_items()) printf("\a");
    else vk::edits_saved(item_files);
    status_text("        ");
}

bool i_load(std::string* why) {
    status_text("load ﾁｭｳ");
    // Both files are read into a copy, so a file that cannot be read leaves
    // every unsaved edit in the table.
    aitemu copy[item_count];
    std::memcpy(copy, item, sizeof copy);
    std::vector<std::string> damaged;
    for (int i = 0; i < 2; ++i) {
        const FileReading r = read_file(file_names[i], copy + i * file_items, damaged);
        if (!r.ok) {
            if (why) *why = r.why;
            status_text("        ");
            return false;
        }
    }
    std::memcpy(item, copy, sizeof copy);
    vk::edits_saved(item_files);
    // The names go on behind the status text; those that would scroll the
    // screen are left out.
    int col = 28, row = 24;
    for (const std::string& name : damaged) {
        const std::string shown = " " + name + " ";
        int c = col, r = row;
        if (!fits(shown, c, r)) continue;
        printf("%s", shown.c_str());
        col = c;
        row = r;
    }
    status_text("        ");
    return true;
}

}  // namespace itemtab
