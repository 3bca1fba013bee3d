// Any line as a vkrun command: it is refused with a message or read as one
// command, and which it is follows the rules of the commands, worked out
// here apart from the parser: keys and burst take any text, the reading
// commands (title among them) and wait and status nothing but blanks, png
// a file name, idle a count of milliseconds from 0, row a row of the
// screen, click a pixel of the screen (and "right"), drag two, wheel -100
// to 100 notches (and "shift"). A command read reads the same once its
// numbers are written plainly.
#include <algorithm>
#include <climits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/device.h"
#include "platform/harness/commands.h"
#include "tests/support/fuzz.h"

namespace {

using vk_fuzz::check;

bool blank(std::string_view s) {
    for (char c : s)
        if (c != ' ' && c != '\t') return false;
    return true;
}

// The digits' value, or -1 when `s` is not all digits or is too large.
long digits(std::string_view s) {
    if (s.empty()) return -1;
    long v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return -1;
        v = v * 10 + (c - '0');
        if (v > INT_MAX) return -1;
    }
    return v;
}

// The words between blanks and tabs.
std::vector<std::string_view> words(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        const std::size_t start = i;
        while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
        if (i > start) out.push_back(s.substr(start, i - start));
    }
    return out;
}

// A signed count: digits with an optional '-' before them.
bool notches(std::string_view s, long& v) {
    const bool minus = !s.empty() && s[0] == '-';
    v = digits(minus ? s.substr(1) : s);
    if (minus) v = -v;
    return (minus ? digits(s.substr(1)) : digits(s)) >= 0;
}

bool pixels(const std::vector<std::string_view>& w, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        const long v = digits(w[i]);
        if (v < 0 || v >= (i % 2 == 0 ? vk::screen_width : vk::screen_height)) return false;
    }
    return true;
}

// Whether the line should be a command, by the rules above.
bool should_read(std::string_view word, std::string_view rest) {
    const std::vector<std::string_view> w = words(rest);
    if (word == "click") return (w.size() == 2 || (w.size() == 3 && w[2] == "right")) && pixels(w, 2);
    if (word == "drag") return w.size() == 4 && pixels(w, 4);
    if (word == "wheel") {
        long v = 0;
        return (w.size() == 1 || (w.size() == 2 && w[1] == "shift")) && notches(w[0], v) && v >= -100 && v <= 100;
    }
    if (word == "keys" || word == "burst") return true;
    if (word == "wait" || word == "status" || word == "text" || word == "pixels" || word == "palette" ||
        word == "cursor" || word == "trace" || word == "title")
        return blank(rest);
    if (word == "png") return !blank(rest);
    if (word == "idle") return digits(rest) >= 0;
    if (word == "row") return digits(rest) >= 1 && digits(rest) <= vk::text_rows;
    return false;
}

bool same(const vk::Command& a, const vk::Command& b) {
    return a.verb == b.verb && a.text == b.text && a.number == b.number && a.other == b.other &&
           std::equal(a.at, a.at + 4, b.at);
}

void one_line(std::string_view line) {
    const std::size_t sp = line.find(' ');
    const std::string_view word = line.substr(0, sp);
    const std::string_view rest = sp == std::string_view::npos ? std::string_view() : line.substr(sp + 1);
    const bool should = should_read(word, rest);
    vk::Command c{};
    try {
        c = vk::parse_command(line);
    } catch (const vk::CommandError& e) {
        const std::string_view why = e.what();
        check(!should, "a line that keeps the rules is read");
        check(why.starts_with(word) || why.starts_with("unknown command"), "a refusal names the command");
        return;
    }
    check(should, "a line that breaks the rules is refused");
    if (word == "keys" || word == "burst" || word == "png") check(c.text == rest, "the text is the rest of the line");
    else check(c.text.empty(), "a command without text holds none");
    if (word == "click" || word == "drag" || word == "wheel") {
        const std::vector<std::string_view> w = words(rest);
        std::string plain(word);
        const std::size_t n = word == "click" ? 2 : word == "drag" ? 4 : 0;
        for (std::size_t i = 0; i < n; ++i) {
            check(c.at[i] == digits(w[i]), "a pixel is the one written");
            plain += " " + std::to_string(c.at[i]);
        }
        if (word == "wheel") plain += " " + std::to_string(c.number);
        check(c.other == (w.size() > (word == "wheel" ? 1 : n)), "right or shift when written");
        if (c.other) plain += word == "click" ? " right" : " shift";
        check(same(vk::parse_command(plain), c), "the numbers written plainly read the same");
    } else if (word == "idle" || word == "row") {
        check(c.number == digits(rest), "the number is the one written");
        const vk::Command again = vk::parse_command(std::string(word) + " " + std::to_string(c.number));
        check(same(again, c), "the number written plainly reads the same");
    } else {
        check(c.number == 0, "a command without a number holds none");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    // Lines as vkrun reads them: a CR before the line feed is no part of it.
    while (!input.empty()) {
        const std::size_t lf = input.find('\n');
        std::string_view line = input.substr(0, lf);
        input.remove_prefix(lf == std::string_view::npos ? input.size() : lf + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!line.empty()) one_line(line);
    }
    return 0;
}
