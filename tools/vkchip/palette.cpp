/*
 * Reads and writes 16-colour palettes in two text forms: bare triples of levels 0-15, and GIMP
 * palettes with channels of 0-255. Both readers take their numbers from next_number, which moves
 * the caller's position along the text, and they throw Error rather than return a partly filled
 * palette. Levels are converted to channels and back only on the GIMP side, by to_8bit and
 * to_level.
 */
#include "tools/vkchip/palette.h"

#include <cctype>
#include <cstdio>
#include <optional>

#include "tools/vkchip/chips.h"

namespace vkchip {
namespace {

// The next whole number of `s` from `pos` on, past white space, as fscanf's %d.
std::optional<long> next_number(std::string_view s, std::size_t& pos) {
    while (pos < s.size() && std::isspace(static_cast<unsigned char>(s[pos]))) ++pos;
    std::size_t end = pos;
    if (end < s.size() && (s[end] == '-' || s[end] == '+')) ++end;
    const std::size_t digits = end;
    // Digits stop adding up once v reaches 100000, so v stays at 999999 or less and a long run
    // cannot overflow; "1234567" gives 123456, still far outside the ranges the callers accept.
    long v = 0;
    while (end < s.size() && std::isdigit(static_cast<unsigned char>(s[end])) && v < 100000)
        v = v * 10 + (s[end++] - '0');
    // Without digits the position stays on the offending character, past the white space but not
    // past a sign.
    if (end == digits) return std::nullopt;
    while (end < s.size() && std::isdigit(static_cast<unsigned char>(s[end]))) ++end;  // too long: stays out of range
    const long value = s[pos] == '-' ? -v : v;
    pos = end;
    return value;
}

const char* channel_name(int k) { return k == 0 ? "red" : k == 1 ? "green" : "blue"; }

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
constexpr std::string_view gpl_header = "GIMP Palette";

std::string_view without_mark(std::string_view text) {
    if (text.starts_with(byte_order_mark)) text.remove_prefix(byte_order_mark.size());
    return text;
}

}  // namespace

Palette read_palette_text(std::string_view text) {
    Palette palette{};
    std::size_t pos = 0;
    for (int n = 0; n < 16; ++n) {
        int value[3];
        for (int k = 0; k < 3; ++k) {
            const std::optional<long> v = next_number(text, pos);
            // Both the end of the text and something that is no number end up here; n counts the
            // complete colours, so a text of 47 numbers is said to hold 15.
            if (!v)
                throw Error("holds " + std::to_string(n) + " colours, a palette has 16 (red green blue, 0-15 each)");
            if (*v < 0 || *v > 15)
                throw Error("colour " + std::to_string(n) + " has " + channel_name(k) + " " + std::to_string(*v) +
                            ", intensities run from 0 to 15");
            value[k] = static_cast<int>(*v);
        }
        palette[n] = {value[0], value[1], value[2]};
    }
    return palette;
}

std::string palette_text(const Palette& palette) {
    std::string text;
    char line[16];
    for (const Rgb& c : palette) {
        // Levels 0-15 take 10 characters and the terminator, within the 16 of `line`.
        std::snprintf(line, sizeof line, "%2d %2d %2d\r\n", c.r, c.g, c.b);
        text += line;
    }
    return text;
}

// Looks at the prefix only; read_gpl is stricter and wants the whole first line to be the header.
bool is_gpl(std::string_view text) { return without_mark(text).starts_with(gpl_header); }

Palette read_gpl(std::string_view text) {
    text = without_mark(text);
    Palette palette{};
    int count = 0;
    int line_no = 0;
    bool header = false;
    while (!text.empty()) {
        const std::size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
        ++line_no;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!header) {
            if (line != gpl_header) throw Error("is not a GIMP palette: it does not begin with \"GIMP Palette\"");
            header = true;
            continue;
        }
        std::size_t pos = 0;
        while (pos < line.size() && std::isspace(static_cast<unsigned char>(line[pos]))) ++pos;
        if (pos == line.size() || line[pos] == '#' || line.substr(pos).starts_with("Name:") ||
            line.substr(pos).starts_with("Columns:"))
            continue;
        int value[3];
        // `line` ends before the newline, so a colour cannot borrow numbers from the next line;
        // what follows the third number, usually a name, is ignored.
        for (int k = 0; k < 3; ++k) {
            const std::optional<long> v = next_number(line, pos);
            if (!v || *v < 0 || *v > 255)
                throw Error("line " + std::to_string(line_no) + ": a colour is red, green and blue, 0-255 each");
            value[k] = static_cast<int>(*v);
        }
        if (count == 16) throw Error("has more than 16 colours, a palette has 16");
        // Channels are rounded to the nearest level: 128 lies between 119 and 136 and becomes 8.
        palette[count++] = {to_level(value[0]), to_level(value[1]), to_level(value[2])};
    }
    if (!header) throw Error("is empty, not a GIMP palette");
    if (count < 16) throw Error("has " + std::to_string(count) + " colours, a palette has 16");
    return palette;
}

std::string gpl_text(const Palette& palette, const std::string& name) {
    std::string text = "GIMP Palette\nName: " + name + "\nColumns: 16\n#\n";
    char line[40];
    for (int n = 0; n < 16; ++n) {
        const Rgb& c = palette[n];
        // The channels are multiples of 17, which to_level turns back into the same levels.
        std::snprintf(line, sizeof line, "%3d %3d %3d\tcolour %d\n", to_8bit(c.r), to_8bit(c.g), to_8bit(c.b), n);
        text += line;
    }
    return text;
}

}  // namespace vkchip
