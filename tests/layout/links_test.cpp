// No tool or program uses another program's code: a program's code is
// linked and its headers included only in its own folder and by its tests.
// What several of them share lives in a toolkit (rpgkit, the platform).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> programs = {"vesk",    "vk_menu", "vk_chp",      "itemtab",
                                           "chartab", "mapedit", "tools/vkchip"};

// The program a folder of the tree belongs to: its own or its tests'; "" for
// any other (the platform, a toolkit, another tool).
std::string owner(const std::string& folder) {
    for (const std::string& p : programs)
        for (const std::string& own : {p, "tests/" + fs::path(p).filename().string()})
            if (folder == own || folder.starts_with(own + "/")) return p;
    return "";
}

// The program whose code a library is, or "".
std::string program_of_library(const std::string& library) {
    for (const std::string& p : programs)
        if (library == fs::path(p).filename().string() + "_code") return p;
    return "";
}

// Where code of `from` uses the program `used`: it may only be its own.
// vkdatagen makes the default data with vkchip's palette layout, a tool's
// code used by a build tool, never a program's.
bool allowed(const std::string& target, const std::string& folder, const std::string& used) {
    return owner(folder) == used || (target == "vkdatagen" && used == "tools/vkchip");
}

TEST(Layout, NoTargetLinksAnotherProgramsCode) {
    std::ifstream in(VK_LINK_LINES);
    ASSERT_TRUE(in) << VK_LINK_LINES;
    int lines = 0;
    bool saw_a_program_link = false;
    for (std::string line; std::getline(in, line); ++lines) {
        std::istringstream words(line);
        std::string target, folder, library;
        words >> target >> folder;
        while (words >> library) {
            if (library.ends_with(",")) library.pop_back();
            const std::string used = program_of_library(library);
            if (used.empty()) continue;
            saw_a_program_link = true;
            EXPECT_TRUE(allowed(target, folder, used)) << target << " in " << folder << " links " << library;
        }
    }
    EXPECT_GT(lines, 20) << "the build's link lines were not all written";
    EXPECT_TRUE(saw_a_program_link) << "no line links a program's code: the lines are not the link lines";
}

TEST(Layout, NoSourceIncludesAnotherProgramsHeaders) {
    const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)/[^/"]+")re");
    int files = 0;
    for (const std::string top : {"platform", "rpgkit", "tools", "data", "bench", "tests", "vesk", "vk_menu", "vk_chp",
                                  "itemtab", "chartab", "mapedit"}) {
        for (const auto& entry : fs::recursive_directory_iterator(fs::path(VK_SOURCE_DIR) / top)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            ++files;
            const std::string folder = fs::relative(entry.path().parent_path(), VK_SOURCE_DIR).string();
            std::ifstream in(entry.path());
            for (std::string line; std::getline(in, line);) {
                std::smatch m;
                if (!std::regex_search(line, m, include)) continue;
                std::string used;
                for (const std::string& p : programs)
                    if (m[1] == p) used = p;
                if (used.empty()) continue;
                EXPECT_TRUE(allowed(entry.path().stem().string(), folder, used)) << entry.path() << ": " << line;
            }
        }
    }
    EXPECT_GT(files, 100);
}

}  // namespace
