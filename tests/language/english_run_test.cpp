// Every program run under the headless driver along a table of key
// sequences: in English over the English default data, where every screen
// holds plain ASCII and the catalogue's texts, numbers filled in, appear;
// and in every other language, where the screens and the files they leave
// are those of no language at all.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/harness/harness.h"
#include "platform/language.h"
#include "tests/support/files.h"

namespace {

namespace fs = std::filesystem;

struct Journey {
    const char* program;
    const char* folder;                // the family's part of the data set
    std::vector<const char*> removed;  // files taken away first, for the messages of their lack
    std::vector<const char*> keys;     // a screen is read after each
    void (*change)() = nullptr;        // what else is changed in the folder first
    const char* ends = "exited 0";
};

// `n` pages of a table ten rows a page ({Down} the next), a screen each, then `then`.
std::vector<const char*> pages(int n, std::vector<const char*> then) {
    std::vector<const char*> keys(n, "{Down}");
    keys.insert(keys.end(), then.begin(), then.end());
    return keys;
}

// The roster edited since the sample map's characters were placed: the
// hero's hit points one more (its check number made to fit), the
// princess's line gone, the merchant's twice, the elder's check number
// wrong. Lines of a name and 23 numbers, the last the check.
void roster_edited() {
    std::vector<std::vector<std::string>> lines;
    std::istringstream in(vk_test::read_file("chrpara.dat"));
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        lines.emplace_back(std::istream_iterator<std::string>(words), std::istream_iterator<std::string>());
    }
    auto add = [](std::string& number, int n) { number = std::to_string(std::stoi(number) + n); };
    add(lines[0][7], 1), add(lines[0].back(), 7);  // the hit points are the 7th number
    add(lines[13].back(), 1);
    lines.push_back(lines[12]);
    lines.erase(lines.begin() + 11);
    std::string out;
    for (const auto& words : lines) {
        for (std::size_t w = 0; w < words.size(); ++w) out += (w ? " " : "") + words[w];
        out += '\n';
    }
    vk_test::write_file("chrpara.dat", out);
}

const std::vector<Journey>& journeys() {
    static const std::vector<Journey> all = {
        // The launcher, a game from it with a score entered, the chip editor.
        {"vk_menu", "", {}, {"1", "25", "c", "Ann{Enter}", "y", "E", "2", "a", "3"}},
        // A game: pieces taken, the sets changed, the score table, no again.
        {"vesk", "", {}, {"25", "7", "9", "c", "Bob{Enter}", "n"}},
        // The chip editor: its palette editor, colours swapped, a chip
        // copied, another chip chosen, saved; the palette's edits unsaved,
        // so the first quit key is held and the second quits.
        {"vk_chp",
         "",
         {},
         {"6", "p", "26", "e", "r", "1{Enter}", "2{Enter}", "c", "3{Enter}", "h", "5{Enter}", "s", "a", "a"}},
        // The item editor: every page of the 200 items (every kind on one), sorted, saved, loaded.
        {"itemtab", "rpg", {}, pages(19, {"q", "s", "l", "a"})},
        {"chartab", "rpg", {}, {"{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}", "q", "s", "l", "a"}},
        // The map editor: a character placed and removed, undone and done
        // again past both ends, the chip sheet, the lists, saves and loads
        // with their questions, a number refused, quitting refused once.
        {"mapedit", "rpg", {}, {"c",         "{Enter}",
                                "{Enter}",   "c",
                                "x",         "x",
                                "u",         "r",
                                "uuuuuu",    "rrrrrrr",  // a character
                                "66c",       "24{Enter}",
                                "{Esc}",  // the roster left
                                "k",         "e",
                                "t",         "t",
                                "t",         "e",  // the sheet, the lists
                                "s",         "1{Enter}",
                                "s",         "0{Enter}",
                                "n",  // saves
                                "66 ",       "l",
                                "n",         "l",
                                "y",         "1{Enter}",
                                "l",         "2{Enter}",
                                "n",         "l",
                                "zz{Enter}",  // loads
                                "l",         "99999{Enter}",
                                "66 ",       "a",
                                "n",         "a",
                                "y"}},  // quitting
        // The newer screens: the chooser left, a taken slot, a rectangle, a
        // stamp, the whole map, the marks' hints, a warp point set, the
        // refresh, the prompts left with Esc, a new map and a load of a
        // number that has none.
        {"mapedit", "rpg", {}, {"c",    "{Esc}", "c", "{Enter}", "{Esc}",   "c",       "5{Enter}", "p", "b",
                                "6",    "b",     "v", "6",       "v",       "P",       "p",        "m", "{Esc}",
                                "6666", "222",   "w", "{Enter}", "{Enter}", "{Enter}", "{Enter}",  "w", "{Esc}",
                                "f",    " ",     "s", "{Esc}",   "s",       "{Enter}", "n",        "l", "7{Enter}",
                                "y",    " ",     "n", "n",       "a",       "y"}},
        // A refresh from a roster edited since, its chooser, a refresh of a new map.
        {"mapedit", "rpg", {}, {"f", " ", "c", "{Enter}", "{Down}", "{Esc}", "n", "y", "f", " ", "a"}, roster_edited},
        // What it says of the files it lacks, and of a roster of no one.
        {"mapedit", "rpg", {"map0.dat"}, {"a"}},
        {"mapedit", "rpg", {"chrpara.dat", "c_chip.c16"}, {"c", "{Enter}", "a"}},
        {"mapedit", "rpg", {}, {"c", "{Enter}", "a"}, [] { vk_test::write_file("chrpara.dat", ""); }},
        // A program that cannot start without its file: missing, a folder, no regular file.
        {"vesk", "", {"veskchip.c16"}, {"x"}, nullptr, "exited 1"},
        {"vesk", "", {"veskchip.c16"}, {"x"}, [] { fs::create_directory("veskchip.c16"); }, "exited 1"},
        {"itemtab", "rpg", {"al_item2.dat"}, {"x"}, [] { mkfifo("al_item2.dat", 0600); }, "exited 1"},
    };
    return all;
}

struct Outcome {
    std::vector<std::string> screens;
    std::string status;
    std::map<std::string, std::string> files;  // what the folder holds at the end
};

// Runs a journey in a fresh copy of the data set `data`, with `language`'s
// variables (NAME=VALUE) set for the program and all four cleared otherwise.
Outcome run(const Journey& j, const std::string& data, const std::vector<std::string>& language) {
    for (const char* v : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) unsetenv(v);
    for (const std::string& nv : language) {
        const std::size_t eq = nv.find('=');
        setenv(nv.substr(0, eq).c_str(), nv.substr(eq + 1).c_str(), 1);
    }
    vk_test::ScratchDir copy;
    fs::copy(data, copy.path(), fs::copy_options::recursive);
    const fs::path here = copy.path() / j.folder;
    for (const char* f : j.removed) fs::remove(here / f);
    const fs::path old = fs::current_path();
    fs::current_path(here);
    if (j.change) j.change();
    Outcome r;
    {
        vk::RunOptions options;
        options.seed = 5;
        vk::Harness h(VK_BIN_DIR "/" + std::string(j.program), {}, options);
        h.wait();
        r.screens.push_back(h.text());
        try {
            for (const char* k : j.keys) {
                h.keys(k);
                h.wait();
                r.screens.push_back(h.text());
            }
            r.status = h.status();
        } catch (const vk::HarnessError& e) {
            r.status = std::string(e.what()) + " after " + std::to_string(r.screens.size() - 1) + " key groups";
        }
    }
    fs::current_path(old);
    for (const auto& e : fs::recursive_directory_iterator(here))
        if (e.is_regular_file()) r.files[fs::relative(e.path(), here).string()] = vk_test::read_file(e.path());
    for (const char* v : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) unsetenv(v);
    return r;
}

bool ascii(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
}

// A catalogue text as it shows on a screen: each conversion one filled in
// ("%3d" a number in three cells or more), trailing blanks cut as a row's are.
std::regex shown(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    std::string re;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%') {
            std::size_t end = i + 1;
            while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
            const int width = end > i + 1 ? std::stoi(text.substr(i + 1, end - i - 1)) : 0;
            if (text[end] == 'd') re += width > 1 ? "[ -]{0," + std::to_string(width - 1) + "}[0-9]+" : "-?[0-9]+";
            else re += ".*";
            i = end;
        } else if (std::string("\\^$.|?*+()[]{}").find(text[i]) != std::string::npos) {
            re += '\\', re += text[i];
        } else {
            re += text[i];
        }
    }
    return std::regex(re);
}

TEST(EnglishRun, EveryScreenIsPlainAsciiAndShowsTheCataloguesTexts) {
    vk::Catalogue c;
    ASSERT_TRUE(c.open(vk::catalogue_path("en")));
    std::string all;
    for (const Journey& j : journeys()) {
        const Outcome r = run(j, VK_DATA_DIR "-en", {"LANGUAGE=en"});
        EXPECT_EQ(r.status, j.ends) << j.program << ", last screen:\n" << r.screens.back();
        for (std::size_t s = 0; s < r.screens.size(); ++s) {
            const std::string& screen = r.screens[s];
            EXPECT_TRUE(ascii(screen)) << j.program << ", screen " << s << " holds more than ASCII:\n" << screen;
            all += screen + '\f';
        }
    }
    // What no screen of these journeys holds: a finished or a lost board;
    // records, files or a map damaged, a save refused, all twenty slots
    // taken, a save over a file another program changed, as the
    // editors' own tests make them; and the two tables'
    // "saving" and "loading", gone again before the next key.
    const std::set<std::string> elsewhere = {
        "CLEAR!!",
        "Bonus 10000",
        "GAME OVER",
        "%s: code error!",
        "chrpara.dat line %d: %s code error!",
        "chrpara.dat line %d unreadable",
        "chrpara.dat has no lines",
        "%s is damaged: empty from %s on",
        "cannot read %s",
        "Could not save %s",
        "%d in this cell is not a chip number",
        "Slot 5-24 (none free)=",
        "Saved %s; the version changed elsewhere kept as %s",
        "saving    ",
        "loading            ",
        "saving  ",
        "loading ",
        // The parts of a map the damaged map's message names.
        "Cell(%d,%d)",
        "Th %d",
        "Char %d",
        "Nr %d",
        "Warp %d",
        // The map's rarer states: all twenty warp entries in use, a stamp
        // that finds no room, a roster that lost a line between the list
        // and the placing.
        "(%d,%d) warp 0-19 (none free)=",
        "Slot %d holds %s (%d,%d): none is free",
        "Stamped (%d people, %d warps); %d left out: no free slot or cell",
        "chrpara.dat has no line %d (0-%d)",
        // A regular file its user may not read (a run as root reads it all the same).
        "Cannot read %s (%s).",
    };
    for (std::size_t i = 1; i < c.size(); ++i) {
        const std::string text = c.text(i);
        if (!elsewhere.count(text)) {
            EXPECT_TRUE(std::regex_search(all, shown(text))) << '"' << text << "\" is on no screen";
        }
    }
}

// With no language, C, POSIX, Japanese or a language without a catalogue,
// every screen and every file the journeys leave is as with no variable at
// all, over the Japanese default data.
class OtherLanguage : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(OtherLanguage, ShowsTheJapaneseScreensAndWritesTheSameFiles) {
    for (const Journey& j : journeys()) {
        const Outcome plain = run(j, VK_DATA_DIR, {}), other = run(j, VK_DATA_DIR, GetParam());
        EXPECT_EQ(plain.status, j.ends) << j.program;
        EXPECT_FALSE(ascii(plain.screens.front())) << j.program << " shows Japanese";
        ASSERT_EQ(other.screens.size(), plain.screens.size()) << j.program;
        for (std::size_t s = 0; s < plain.screens.size(); ++s)
            EXPECT_EQ(other.screens[s], plain.screens[s]) << j.program;
        EXPECT_EQ(other.status, plain.status) << j.program;
        EXPECT_TRUE(other.files == plain.files) << j.program << " wrote other files";
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, OtherLanguage,
                         ::testing::Values(std::vector<std::string>{"LANG=C"}, std::vector<std::string>{"LANG=C.UTF-8"},
                                           std::vector<std::string>{"LC_ALL=POSIX"},
                                           std::vector<std::string>{"LANG=ja_JP.UTF-8"},
                                           std::vector<std::string>{"LANGUAGE=ja", "LC_MESSAGES=en_US.UTF-8"},
                                           std::vector<std::string>{"LANGUAGE=fr:de", "LANG=de_DE.UTF-8"}));

}  // namespace
