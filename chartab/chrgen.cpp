// Makes the default cast: the table's defaults, changed by a readable list
// (UTF-8; its first line that is not a comment names the columns, "line"
// and "name" first), written by chartab's own saver.
//   chrgen LIST OUTPUT
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "chartab/chartab.h"
#include "platform/files.h"

namespace {

// Ends the program with status 1. Each call in main comes before the save at its end, so a list
// with an error leaves OUTPUT as it was.
[[noreturn]] void fail(const std::string& where, const std::string& why) {
    std::cerr << "chrgen: " << where << ": " << why << "\n";
    std::exit(1);
}

// The index serves both rpgkit::field_names and the array that rpgkit::fields returns; -1 means no
// such name.
int field_index(const std::string& name) {
    for (int i = 0; i < rpgkit::field_count; ++i)
        if (name == rpgkit::field_names[i]) return i;
    return -1;
}

// The whole word must be used up, so "12x" is refused. A number too large for long comes back from
// strtol as the nearest limit, which the range test then refuses. value is set even when the
// result is false.
bool whole_number(const std::string& word, long lo, long hi, long& value) {
    char* end = nullptr;
    value = std::strtol(word.c_str(), &end, 10);
    return !word.empty() && *end == '\0' && value >= lo && value <= hi;
}

std::vector<std::string> words_of(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: chrgen LIST OUTPUT\n";
        return 2;
    }
    std::ifstream list(argv[1]);
    if (!list) fail(argv[1], "cannot be read");
    // Must come before the list is read: records and fields the list leaves out keep these values.
    chartab::ch_default();

    // Empty also means that the column line is still to come.
    std::vector<int> columns;  // field index of each number column
    std::vector<bool> listed(chartab::roster_size);
    int number = 0;
    for (std::string line; std::getline(list, line);) {
        // Counts blank and comment lines too, so the number in a message is the line's place in
        // the file.
        const std::string where = std::string(argv[1]) + ":" + std::to_string(++number);
        const std::vector<std::string> words = words_of(line);
        if (words.empty() || words[0][0] == '#') continue;
        if (columns.empty()) {
            if (words.size() < 3 || words[0] != "line" || words[1] != "name")
                fail(where, "the column line must start with \"line name\" and name a field");
            for (std::size_t c = 2; c < words.size(); ++c) {
                const int f = field_index(words[c]);
                if (f < 0) fail(where, "no field is called \"" + words[c] + "\"");
                columns.push_back(f);
            }
            continue;
        }
        // With the columns "line name hmax st", columns holds 2 entries and each line needs 4
        // items.
        if (words.size() != columns.size() + 2)
            fail(where,
                 "expected " + std::to_string(columns.size() + 2) + " items, found " + std::to_string(words.size()));
        long at;
        if (!whole_number(words[0], 0, chartab::roster_size - 1, at)) fail(where, "the line number must be 0-99");
        if (listed[at]) fail(where, "line " + words[0] + " is listed twice");
        listed[at] = true;

        rpgkit::data& d = chartab::ch[at];
        if (const char* why = rpgkit::list_name(words[1], d.name)) fail(where, why);
        // Pointers into d, so a store through them changes the table itself.
        const auto fields = rpgkit::fields(d);
        bool hp = false, mp = false;
        for (std::size_t c = 0; c < columns.size(); ++c) {
            long value;
            if (!whole_number(words[c + 2], -32768, 32767, value))
                fail(where, std::string(rpgkit::field_names[columns[c]]) + " must be a whole number -32768-32767");
            *fields[columns[c]] = static_cast<int16_t>(value);
            // Comparing addresses tells whether this column is hp, wherever it stands in the list.
            hp = hp || fields[columns[c]] == &d.hp;
            mp = mp || fields[columns[c]] == &d.mp;
        }
        // As in the editor: hp and mp are full unless the list says otherwise.
        if (!hp) d.hp = d.hmax;
        // Without an mp or mmax column a listed character's mp goes from the default 2 to 3, the
        // default mmax; an unlisted one keeps 2.
        if (!mp) d.mp = d.mmax;
    }
    // Reached by a list that is empty or all comments; a column line alone passes and gives the
    // plain defaults.
    if (columns.empty()) fail(argv[1], "has no column line");
    if (const vk::Saved saved = vk::replace_file(argv[2], chartab::roster_text()); !saved) {
        std::cerr << "chrgen: " << saved.failure << "\n";
        return 1;
    }
    return 0;
}
