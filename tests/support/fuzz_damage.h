// One line of a golden file damaged as the fuzzer's bytes say, for the
// loaders' property that a damaged line changes no record but its own. The
// damage is of the kinds a line edited by hand or cut off suffers: an item
// replaced by another word, the line cut short, numbers put in. Header
// only, like the rest of the harnesses' support.
#pragma once

#include <cctype>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace vk_fuzz {

// A golden file of tests/fixtures/.
inline std::string fixture(const std::string& name) {
    std::ifstream in(std::string(VK_FIXTURE_DIR) + "/" + name, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (bytes.empty()) {
        std::fprintf(stderr, "no fixture %s\n", name.c_str());
        std::abort();
    }
    return bytes;
}

enum Damage : unsigned {
    word = 1,   // an item replaced by a word of the fuzzer's bytes without white space
    cut = 2,    // the line cut short after one of its items, the name kept
    extra = 4,  // one to three numbers put in behind one of its items
};

struct DamagedFile {
    std::string text;
    int line = 0;        // the damaged line, from 0
    unsigned kind = 0;   // how
    bool costs = false;  // the line is sure to be no record any more (cut, extra)
};

// Damages one line of `base` (items parted by white space, lines by line feeds,
// item `name_at` the name, the others numbers). `kinds` are those the
// file's reading must bear; with `unreadable`, a word put in place of a
// number always starts with a letter, and numbers are put in only behind
// the last item, so no line reads as a whole record whose check number
// does not fit.
inline DamagedFile damage_line(std::string_view base, const uint8_t* data, std::size_t size, unsigned kinds,
                               std::size_t name_at = 0, bool unreadable = false) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < base.size();) {
        const std::size_t lf = base.find('\n', at);
        lines.emplace_back(base.substr(at, lf - at));
        at = lf == std::string_view::npos ? base.size() : lf + 1;
    }
    DamagedFile out;
    if (size < 3 || lines.empty()) {
        out.text = base;
        out.line = -1;
        return out;
    }
    std::vector<unsigned> allowed;
    for (unsigned k : {word, cut, extra})
        if (kinds & k) allowed.push_back(k);
    out.line = data[0] % static_cast<int>(lines.size());
    const unsigned kind = out.kind = allowed[data[1] % allowed.size()];
    std::vector<std::string> items;
    std::string item;
    for (const char c : lines[out.line] + " ") {
        if (!std::isspace(static_cast<unsigned char>(c))) {
            item += c;
        } else if (!item.empty()) {
            items.push_back(item);
            item.clear();
        }
    }
    std::size_t j = data[2] % items.size();
    const std::string_view rest(reinterpret_cast<const char*>(data + 3), size - 3);
    if (kind == word) {
        std::string w = unreadable && j != name_at ? "x" : "";
        for (const char c : rest)
            if (!std::isspace(static_cast<unsigned char>(c)) && w.size() < 14) w += c;
        items[j] = w.empty() ? "x" : w;
    } else if (kind == cut && items.size() > 1) {
        items.resize(1 + j % (items.size() - 1));
        out.costs = true;
    } else if (kind == extra) {
        if (unreadable) j = items.size() - 1;
        std::vector<std::string> numbers;
        for (std::size_t n = 0; n < 1 + rest.size() % 3; ++n)
            numbers.push_back(std::to_string(n < rest.size() ? static_cast<int8_t>(rest[n]) : 7));
        items.insert(items.begin() + static_cast<std::ptrdiff_t>(j) + 1, numbers.begin(), numbers.end());
        out.costs = true;
    }
    std::string line;
    for (const std::string& item : items) line += (line.empty() ? "" : " ") + item;
    lines[out.line] = line;
    for (const std::string& l : lines) out.text += l + "\n";
    return out;
}

}  // namespace vk_fuzz
