// Every text a program's screen shows goes through the catalogue: a string
// literal in the programs' sources that holds more than ASCII stands inside
// _() or N_(), so that a text added later and not marked is found here
// rather than as Japanese on an English screen no journey reaches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/files.h"

namespace {

namespace fs = std::filesystem;

bool ident(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The literals of `source` holding a byte beyond ASCII that are not marked,
// each as "LINE: TEXT". A literal is marked when _( or N_( comes right
// before it, or a marked literal it is joined to; comments are skipped.
std::vector<std::string> unmarked(const std::string& s) {
    std::vector<std::string> found;
    std::string code;  // the code so far without blanks, comments or literals' insides
    const char marked_literal = '\x01', other_literal = '\x02';
    int line = 1;
    auto lines_in = [&](std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < to && k < s.size(); ++k) line += s[k] == '\n';
    };
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '\n') ++line;
        if (std::isspace(static_cast<unsigned char>(c))) continue;
        if (s.compare(i, 2, "//") == 0) {
            i = s.find('\n', i);
            if (i == std::string::npos) break;
            --i;
            continue;
        }
        if (s.compare(i, 2, "/*") == 0) {
            const std::size_t end = s.find("*/", i + 2);
            lines_in(i, end);
            if (end == std::string::npos) break;
            i = end + 1;
            continue;
        }
        // A quote after a digit is a digit separator (10'000).
        if (c == '\'' && i > 0 && std::isdigit(static_cast<unsigned char>(s[i - 1]))) continue;
        if (c != '"' && c != '\'') {
            code += c;
            continue;
        }
        const int at = line;
        std::size_t end;
        if (c == '"' && !code.empty() && code.back() == 'R') {  // R"delim( ... )delim"
            const std::size_t open = s.find('(', i);
            const std::string delim = open == std::string::npos ? "" : s.substr(i + 1, open - i - 1);
            const std::size_t close = s.find(")" + delim + "\"", open);
            end = close == std::string::npos ? s.size() : close + delim.size() + 1;
        } else {
            for (end = i + 1; end < s.size() && s[end] != c && s[end] != '\n'; ++end)
                if (s[end] == '\\') ++end;
        }
        const std::string text = s.substr(i + 1, std::min(end, s.size()) - i - 1);
        lines_in(i, end);
        i = end;
        if (c == '\'') continue;
        auto after = [&](const std::string& mark) {
            return code.ends_with(mark) && (code.size() == mark.size() || !ident(code[code.size() - mark.size() - 1]));
        };
        const bool marked = after("_(") || after("N_(") || code.ends_with(marked_literal);
        const bool beyond_ascii = std::any_of(text.begin(), text.end(), [](char b) { return b & 0x80; });
        if (beyond_ascii && !marked) found.push_back(std::to_string(at) + ": " + text);
        code += marked ? marked_literal : other_literal;
    }
    return found;
}

TEST(MarkedTexts, TheScanFindsALiteralOutsideTheMarksAndNoneInside) {
    const struct {
        const char* source;
        std::vector<std::string> found;
    } cases[] = {
        {"printf(\"得点\");", {"1: 得点"}},
        {"printf(_(\"得点\"));\nputs(N_(\"駒\"));", {}},
        {"x = _(\"名前\"\n  \"得点\");", {}},                                       // joined to a marked one
        {"x = N_(\"a\") + \"駒\";", {"1: 駒"}},                                     // a second literal, not joined
        {"a_(\"駒\");\n// \"駒\"\n/* \"駒\"\n */ f(\"駒\");", {"1: 駒", "4: 駒"}},  // a name ending in _; comments
        {"n = 10'000; c = '\"'; s = \"\\\"駒\";", {"1: \\\"駒"}},  // separators, a quote in a char, an escape
        {"s = R\"(\"駒\")\"; t = \"ok\";", {"1: (\"駒\")"}},
    };
    for (const auto& c : cases) EXPECT_EQ(unmarked(c.source), c.found) << c.source;
}

// The folders whose code a screen shows; bench/ and tools/ print to a
// terminal, and their texts are English.
TEST(MarkedTexts, EveryProgramLiteralBeyondAsciiIsMarked) {
    std::size_t files = 0;
    for (const char* folder :
         {"vesk", "vk_menu", "vk_chp", "itemtab", "chartab", "rpgkit", "mapedit", "platform", "web"})
        for (const auto& e : fs::recursive_directory_iterator(fs::path(VK_SOURCE_DIR) / folder)) {
            const std::string ext = e.path().extension().string();
            if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            ++files;
            for (const std::string& at : unmarked(vk_test::read_file(e.path())))
                ADD_FAILURE() << e.path().lexically_relative(VK_SOURCE_DIR).string() << ":" << at
                              << " is not marked with _() or N_()";
        }
    EXPECT_GT(files, 100u);
}

}  // namespace
