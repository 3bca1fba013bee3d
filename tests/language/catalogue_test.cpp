// The English catalogue: every text the sources mark is translated, gettext's
// own check passes, the compiled ids are the programs' Shift-JIS bytes, and
// every English text fits in the cells of its Japanese original.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/language.h"
#include "tests/support/files.h"

namespace {

// Runs a shell command, giving back what it printed (both streams) and its status.
std::string run(const std::string& command, int& status) {
    std::string out;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return "cannot run: " + command;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    status = pclose(p);
    return out;
}

vk::Catalogue english() {
    vk::Catalogue c;
    EXPECT_TRUE(c.open(vk::catalogue_path("en"))) << vk::catalogue_path("en");
    return c;
}

TEST(EnglishCatalogue, TranslatesEveryTextTheSourcesMarkAndPassesGettextsCheck) {
    vk_test::ScratchDir dir;
    const std::string pot = (dir.path() / "vesk.pot").string(), merged = (dir.path() / "merged.po").string();
    const std::string po = VK_SOURCE_DIR "/po/en.po";
    int status = 0;
    std::string out = run(VK_SOURCE_DIR "/po/update.sh " + pot, status);
    ASSERT_EQ(status, 0) << out;
    out = run("msgmerge --quiet --no-location -o " + merged + " " + po + " " + pot, status);
    ASSERT_EQ(status, 0) << out;
    out = run("msgfmt --check --statistics -o /dev/null " + merged, status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out.find("untranslated"), std::string::npos) << out << "(make po, then translate the new texts)";
    EXPECT_EQ(out.find("fuzzy"), std::string::npos) << out;
    out = run("msgattrib --only-obsolete " + merged, status);
    EXPECT_EQ(out, "") << "en.po holds texts no program shows any more (make po drops them)";
    out = run("msgfmt --check -o /dev/null " + po, status);
    EXPECT_EQ(status, 0) << out;
}

TEST(EnglishCatalogue, ItsIdsAreTheProgramsShiftJisLiterals) {
    const vk::Catalogue c = english();
    ASSERT_GT(c.size(), 100u);
    // Compiled as the programs' literals are: double-byte, full-width and
    // half-width katakana texts alike.
    EXPECT_STREQ(c.find("得点 =%5d "), "Score=%5d ");
    EXPECT_STREQ(c.find("ボーナス　１００００"), "Bonus 10000");
    EXPECT_STREQ(c.find("save ﾁｭｳ"), "saving  ");
    EXPECT_STREQ(c.find("　鎧"), "Mail");
    for (std::size_t i = 1; i < c.size(); ++i) EXPECT_EQ(c.find(c.id(i)), c.text(i)) << i;
}

// A Shift-JIS byte is a cell, a double-byte character two, so the cells of
// the original are its bytes; the English is plain printable ASCII.
TEST(EnglishCatalogue, EveryEnglishTextFitsTheCellsOfItsOriginal) {
    const vk::Catalogue c = english();
    ASSERT_GT(c.size(), 100u);
    for (std::size_t i = 1; i < c.size(); ++i) {
        const std::string id = c.id(i), text = c.text(i);
        for (const char ch : text) EXPECT_TRUE(ch >= ' ' && ch <= '~') << '"' << text << "\" is not plain ASCII";
        EXPECT_LE(text.size(), id.size())
            << '"' << text << "\" is " << text.size() << " cells, its original " << id.size();
    }
}

// A program whose catalogue is not beside it, asked for English, shows its
// Japanese and says why on standard error.
TEST(EnglishCatalogue, WithoutItAProgramStaysJapaneseAndSaysSo) {
    vk_test::ScratchDir dir;
    std::filesystem::create_directory(dir.path() / "bin");
    std::filesystem::copy_file(VK_BIN_DIR "/vk_menu", dir.path() / "bin/vk_menu");
    int status = 0;
    const std::string out = run(
        "cd " + dir.path().string() + " && printf 'wait\\nrow 12\\n' | LANGUAGE=en " VK_BIN_DIR "/vkrun bin/vk_menu",
        status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("vk_menu: cannot read the English texts " + (dir.path() / "bin/../share/locale/en").string()),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("\xef\xbc\x91\xef\xbc\x8e \xef\xbc\xa7"), std::string::npos) << "the menu in Japanese:\n" << out;
}

}  // namespace
