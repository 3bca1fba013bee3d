// The rule that picks the screens' language from the environment, and the
// catalogue reader on good and on damaged files.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/language.h"
#include "tests/support/files.h"

namespace {

TEST(Language, EnglishOnlyWhenTheVariablesNameIt) {
    struct Case {
        const char *language, *lc_all, *lc_messages, *lang;
        bool english;
    } cases[] = {
        {nullptr, nullptr, nullptr, nullptr, false},
        {"", "", "", "", false},
        {nullptr, nullptr, nullptr, "C", false},
        {nullptr, nullptr, nullptr, "C.UTF-8", false},
        {nullptr, nullptr, nullptr, "POSIX", false},
        {nullptr, nullptr, nullptr, "ja_JP.UTF-8", false},
        {nullptr, nullptr, nullptr, "en_US.UTF-8", true},
        {nullptr, nullptr, nullptr, "en", true},
        {nullptr, nullptr, nullptr, "en@shaw", true},
        {nullptr, nullptr, nullptr, "eng", false},  // not the code "en"
        {nullptr, nullptr, nullptr, "enx_US", false},
        {"en", nullptr, nullptr, nullptr, true},  // LANGUAGE alone, under the C locale too
        {"en_GB:ja", nullptr, nullptr, "ja_JP.UTF-8", true},
        {"ja:en", nullptr, nullptr, "en_US.UTF-8", false},
        {"fr:de:en", nullptr, nullptr, nullptr, true},  // the first we have a catalogue for
        {"fr", nullptr, nullptr, "en_US.UTF-8", true},  // none of it ours: the locale decides
        {"", nullptr, nullptr, "en_US.UTF-8", true},
        {nullptr, "C", nullptr, "en_US.UTF-8", false},  // LC_ALL over LANG
        {nullptr, "en_US.UTF-8", "ja_JP.UTF-8", nullptr, true},
        {nullptr, nullptr, "en_GB.UTF-8", "ja_JP.UTF-8", true},  // LC_MESSAGES over LANG
        {nullptr, "", "ja_JP.UTF-8", "en_US.UTF-8", false},
    };
    for (const Case& c : cases) {
        auto show = [](const char* v) { return v ? '"' + std::string(v) + '"' : std::string("unset"); };
        EXPECT_EQ(vk::names_english(c.language, c.lc_all, c.lc_messages, c.lang), c.english)
            << "LANGUAGE " << show(c.language) << ", LC_ALL " << show(c.lc_all) << ", LC_MESSAGES "
            << show(c.lc_messages) << ", LANG " << show(c.lang);
    }
}

// The tests' own environment names no language (the test presets set the
// variables empty), so a desktop in English changes nothing they see.
TEST(Language, TheTestsRunWithTheLanguageVariablesCleared) {
    for (const char* v : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
        EXPECT_STREQ(std::getenv(v) ? std::getenv(v) : "", "") << v;
    EXPECT_FALSE(vk::english());
    const char* text = "得点 =%5d ";
    EXPECT_EQ(_(text), text) << "Japanese is the original itself, not a copy";
}

// A .mo file of two entries in either byte order, built here.
std::string catalogue(bool big_endian, const std::string& id, const std::string& text) {
    std::string out;
    auto word = [&](std::uint32_t w) {
        for (int i = 0; i < 4; ++i) out += static_cast<char>(big_endian ? w >> (24 - 8 * i) : w >> (8 * i));
    };
    const std::uint32_t ids = 28, texts = ids + 16, strings = texts + 16;
    word(0x950412de), word(0), word(2), word(ids), word(texts), word(0), word(0);
    word(0), word(strings), word(static_cast<std::uint32_t>(id.size())), word(strings + 1);
    const std::uint32_t at = strings + 1 + static_cast<std::uint32_t>(id.size()) + 1;
    word(0), word(at), word(static_cast<std::uint32_t>(text.size())), word(at + 1);
    out += '\0' + id + '\0' + '\0' + text + '\0';
    return out;
}

TEST(Catalogue, ReadsEitherByteOrderAndFindsOnlyWhatItHolds) {
    vk_test::ScratchDir dir;
    for (const bool big : {false, true}) {
        dir.write("c.mo", catalogue(big, "\x93\xbe\x93\x5f", "Score"));  // 得点 in Shift-JIS
        vk::Catalogue c;
        ASSERT_TRUE(c.open((dir.path() / "c.mo").string())) << big;
        EXPECT_EQ(c.size(), 2u);
        EXPECT_STREQ(c.find("\x93\xbe\x93\x5f"), "Score");
        EXPECT_EQ(c.find("\x93\xbe"), nullptr);
        EXPECT_EQ(c.find("Score"), nullptr);
        EXPECT_EQ(c.find(""), nullptr) << "the header is no translation";
    }
}

TEST(Catalogue, RefusesWhatIsNoWholeCatalogue) {
    vk_test::ScratchDir dir;
    const std::string good = catalogue(false, "id", "text");
    std::string bad_magic = good, past_end = good, no_nul = good, huge_count = good;
    bad_magic[0] = 'x';
    past_end[44 + 4] = '\x7f';  // the first translation's offset beyond the file
    no_nul.back() = 'x';
    huge_count[8] = '\xff', huge_count[9] = '\xff', huge_count[10] = '\xff';
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {{"empty", ""},
                 {"short", good.substr(0, 19)},
                 {"another magic", bad_magic},
                 {"a string past the end", past_end},
                 {"a string without its NUL", no_nul},
                 {"a count beyond the file", huge_count},
                 {"cut short", good.substr(0, good.size() - 3)}};
    for (const Case& c : cases) {
        dir.write("c.mo", c.bytes);
        vk::Catalogue cat;
        EXPECT_FALSE(cat.open((dir.path() / "c.mo").string())) << c.what;
        EXPECT_EQ(cat.size(), 0u) << c.what;
        EXPECT_EQ(cat.find("id"), nullptr) << c.what;
    }
    vk::Catalogue none;
    EXPECT_FALSE(none.open((dir.path() / "missing.mo").string()));
}

}  // namespace
