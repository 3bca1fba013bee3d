/*
 * Turns one line of a vkrun script into a Command, or throws CommandError. parse_command splits
 * the line at its first space and finds the word in the spellings table, whose Takes value picks
 * how the rest is checked. Mouse commands go on through words and mouse_arguments, the others are
 * handled in the switch. Nothing is kept between calls.
 */
#include "commands.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "platform/device.h"

namespace vk {
namespace {

// The kinds of argument; point covers the three mouse commands, wheel among them, because they
// share the word-by-word parsing.
enum class Takes { nothing, text, file, number, point };

struct Spelling {
    Verb verb;
    const char* word;
    Takes takes;
};

// A new command needs its row here, or parse_command calls it unknown.
constexpr Spelling spellings[] = {
    {Verb::keys, "keys", Takes::text},        {Verb::burst, "burst", Takes::text},
    {Verb::wait, "wait", Takes::nothing},     {Verb::idle, "idle", Takes::number},
    {Verb::text, "text", Takes::nothing},     {Verb::row, "row", Takes::number},
    {Verb::pixels, "pixels", Takes::nothing}, {Verb::palette, "palette", Takes::nothing},
    {Verb::cursor, "cursor", Takes::nothing}, {Verb::trace, "trace", Takes::nothing},
    {Verb::png, "png", Takes::file},          {Verb::status, "status", Takes::nothing},
    {Verb::click, "click", Takes::point},     {Verb::drag, "drag", Takes::point},
    {Verb::wheel, "wheel", Takes::point},     {Verb::title, "title", Takes::nothing},
};

// The blank-separated words of a text.
std::vector<std::string_view> words(std::string_view text) {
    // The pieces are views into the text and last only as long as it does. None is empty, which
    // mouse_arguments relies on when it looks at a first character.
    std::vector<std::string_view> out;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = text.find_first_not_of(" \t", i);
        if (start == std::string_view::npos) break;
        // With no blank after the last word the search gives npos, which min turns into the end of
        // the text.
        const std::size_t end = std::min(text.find_first_of(" \t", start), text.size());
        out.push_back(text.substr(start, end - start));
        i = end;
    }
    return out;
}

// The whole text as a whole number: "4x" and "" are none.
bool whole(std::string_view text, int& v) {
    // from_chars skips no blanks and takes no plus sign, so " 5" and "+5" fail as well. For "4x"
    // it has already put 4 in v, so v counts only when the result is true.
    const auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), v);
    return !text.empty() && err == std::errc() && end == text.data() + text.size();
}

bool blank(std::string_view s) { return s.find_first_not_of(" \t") == std::string_view::npos; }

// click X Y [right], drag X1 Y1 X2 Y2, wheel N [shift]: points on the
// screen, a whole number of notches.
void mouse_arguments(Command& c, const std::vector<std::string_view>& w, const std::string& quoted) {
    const char* usage = c.verb == Verb::click  ? "click needs X Y, or X Y right"
                        : c.verb == Verb::drag ? "drag needs X1 Y1 X2 Y2"
                                               : "wheel needs a number of notches N, or N shift";
    const std::size_t points = c.verb == Verb::click ? 2 : c.verb == Verb::drag ? 4 : 0;
    const char* extra = c.verb == Verb::click ? "right" : c.verb == Verb::wheel ? "shift" : nullptr;
    const std::size_t numbers = c.verb == Verb::wheel ? 1 : points;
    // Allows 2 or 3 words for click, 4 for drag, 1 or 2 for wheel.
    if (w.size() < numbers || w.size() > numbers + (extra ? 1 : 0)) throw CommandError(usage + quoted);
    if (w.size() > numbers) {
        // For drag, where extra is null, the count check above has already refused a fifth word,
        // so the comparison never meets a null pointer.
        if (w.back() != extra) throw CommandError(usage + quoted);
        c.other = true;
    }
    if (c.verb == Verb::wheel) {
        if (!whole(w[0], c.number) || c.number < -100 || c.number > 100)
            throw CommandError("wheel turns -100 to 100 notches" + quoted);
        return;
    }
    for (std::size_t i = 0; i < points; ++i) {
        // Even places are x, below 640; odd ones are y, below 400.
        const int limit = i % 2 == 0 ? screen_width : screen_height;
        // Testing the sign refuses "-0", which would parse as 0, and covers the lower bound for
        // all other negatives.
        if (w[i][0] == '-' || !whole(w[i], c.at[i]) || c.at[i] >= limit)
            throw CommandError(std::string(usage) + ": the screen's pixels are 0-" + std::to_string(screen_width - 1) +
                               " across and 0-" + std::to_string(screen_height - 1) + " down" + quoted);
    }
}

}  // namespace

Command parse_command(std::string_view line) {
    // Only a space ends the word: a tab straight after it becomes part of it, and the command is
    // unknown.
    const std::size_t sp = line.find(' ');
    const std::string_view word = line.substr(0, sp);
    const std::string_view arg = sp == std::string_view::npos ? std::string_view() : line.substr(sp + 1);
    const std::string quoted = std::string(": ") + std::string(line);
    for (const Spelling& s : spellings) {
        if (word != s.word) continue;
        Command c{s.verb, {}, 0};
        switch (s.takes) {
            case Takes::nothing:
                if (!blank(arg)) throw CommandError(std::string(s.word) + " takes no argument" + quoted);
                break;
            // Kept as written, further blanks included: "keys  a" with two spaces types a space
            // and then a. An empty text is accepted.
            case Takes::text: c.text = arg; break;
            case Takes::file:
                if (blank(arg)) throw CommandError(std::string(s.word) + " needs a file name" + quoted);
                // The whole rest of the line is the name, so it may contain spaces.
                c.text = arg;
                break;
            case Takes::number:
                if (s.verb == Verb::idle) {
                    // arg[0] is read only after whole has succeeded, which means arg is not empty.
                    if (!whole(arg, c.number) || arg[0] == '-')  // "-0" too: time only passes
                        throw CommandError("idle needs a number of milliseconds, 0 or more" + quoted);
                } else {
                    if (!whole(arg, c.number)) throw CommandError("row needs a number" + quoted);
                    // A row off the screen is a slip in the script, not a blank line.
                    if (c.number < 1 || c.number > text_rows)
                        throw CommandError("row: the text screen has rows 1 to " + std::to_string(text_rows) +
                                           ", not " + std::string(arg));
                }
                break;
            case Takes::point: mouse_arguments(c, words(arg), quoted); break;
        }
        return c;
    }
    throw CommandError("unknown command" + quoted);
}

}  // namespace vk
