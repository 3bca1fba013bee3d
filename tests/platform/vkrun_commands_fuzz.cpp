// Any line as a vkrun command: it is refused with a message or read as one
// command, and which it is follows the rules of the commands, worked out
// here apart from the parser: keys and burst take any text, the reading
// commands (title among them) and wait and status nothing but blanks, png
// a file name, idle a count of milliseconds from 0, row a row of the screen. A command read
// reads the same once its number is written plainly.
#include <climits>
#include <string>
#include <string_view>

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

// Whether the line should be a command, by the rules above.
bool should_read(std::string_view word, std::string_view rest) {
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
    return a.verb == b.verb && a.text == b.text && a.number == b.number;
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
    if (word == "idle" || word == "row") {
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
