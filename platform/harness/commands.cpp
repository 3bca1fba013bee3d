#include "commands.h"

#include <charconv>

#include "platform/device.h"

namespace vk {
namespace {

enum class Takes { nothing, text, file, number };

struct Spelling {
    Verb verb;
    const char* word;
    Takes takes;
};

constexpr Spelling spellings[] = {
    {Verb::keys, "keys", Takes::text},        {Verb::burst, "burst", Takes::text},
    {Verb::wait, "wait", Takes::nothing},     {Verb::idle, "idle", Takes::number},
    {Verb::text, "text", Takes::nothing},     {Verb::row, "row", Takes::number},
    {Verb::pixels, "pixels", Takes::nothing}, {Verb::palette, "palette", Takes::nothing},
    {Verb::cursor, "cursor", Takes::nothing}, {Verb::trace, "trace", Takes::nothing},
    {Verb::png, "png", Takes::file},          {Verb::status, "status", Takes::nothing},
    {Verb::title, "title", Takes::nothing},
};

// The whole text as a whole number: "4x" and "" are none.
bool whole(std::string_view text, int& v) {
    const auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), v);
    return !text.empty() && err == std::errc() && end == text.data() + text.size();
}

bool blank(std::string_view s) { return s.find_first_not_of(" \t") == std::string_view::npos; }

}  // namespace

Command parse_command(std::string_view line) {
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
            case Takes::text: c.text = arg; break;
            case Takes::file:
                if (blank(arg)) throw CommandError(std::string(s.word) + " needs a file name" + quoted);
                c.text = arg;
                break;
            case Takes::number:
                if (s.verb == Verb::idle) {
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
        }
        return c;
    }
    throw CommandError("unknown command" + quoted);
}

}  // namespace vk
