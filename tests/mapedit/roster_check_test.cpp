// chr_check: a roster line looked at as chr_pload reads it, every line up
// to it checked, without ending the program.
#include <sys/stat.h>

#include "rpgkit/roster_check.h"
#include "tests/mapedit/mapedit_test.h"

namespace {

using namespace mapedit_test;
namespace kit = rpgkit;

TEST(RosterCheck, TellsWhetherChrPloadWouldTakeTheLine) {
    vk_test::WorkDir folder;
    vk::TestScreen screen;                                           // chr_pload beeps at a line it cannot read
    const std::string roster = read_file(fixtures + "chrpara.dat");  // line 2 does not fit its check number
    const std::string two_lines = roster.substr(0, roster.find('\n', roster.find('\n') + 1) + 1);
    const struct {
        const char* why;
        std::string file;
        int16_t nani;
        kit::Check result;
        int16_t line;
        const char8_t* name;
    } cases[] = {
        {"the first line", roster, 0, kit::Check::fits, 0, u8"勇者"},
        {"a later line", roster, 1, kit::Check::fits, 1, u8"スライム"},
        {"the line that does not fit", roster, 2, kit::Check::bad, 2, u8"魔王"},
        {"a good line after it", roster, 3, kit::Check::bad, 2, u8"魔王"},
        {"past the end", two_lines, 2, kit::Check::no_line, 2, u8""},
        {"a line cut off", roster.substr(0, roster.find('\n') + 12), 1, kit::Check::damaged, 1, u8"スライム"},
        {"text for a number", "a 1 2 x\n", 0, kit::Check::damaged, 0, u8"a"},
        {"items too many on the line asked for", roster.substr(0, roster.find('\n')) + " 9\n", 0, kit::Check::damaged,
         0, u8"勇者"},
        {"a good line after one that cannot be read", "a 1 2 x\n" + roster, 1, kit::Check::fits, 1, u8"勇者"},
        {"below 0", roster, -1, kit::Check::no_line, -1, u8""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        write_file("chrpara.dat", c.file);
        const kit::RosterCheck r = kit::chr_check(c.nani);
        EXPECT_EQ(r.result, c.result);
        EXPECT_EQ(r.line, c.line);
        if (c.result != kit::Check::no_line) {
            EXPECT_EQ(vk::sjis::to_utf8(r.d.name), utf8(c.name));
        }
        if (c.result != kit::Check::fits) continue;
        // Then chr_pload takes the same record, and goes on.
        kit::ch[9] = kit::data{};
        kit::chr_pload(c.nani, 9);
        EXPECT_EQ(std::memcmp(kit::ch[9].name, r.d.name, sizeof r.d.name), 0);
        EXPECT_EQ(kit::ch[9].chr, r.d.chr);
        EXPECT_EQ(kit::ch[9].gl, r.d.gl);
    }

    std::filesystem::remove("chrpara.dat");
    EXPECT_EQ(kit::chr_check(0).result, kit::Check::no_file);
    std::filesystem::create_directory("chrpara.dat");
    EXPECT_EQ(kit::chr_check(0).result, kit::Check::no_file);
    std::filesystem::remove("chrpara.dat");
    ASSERT_EQ(mkfifo("chrpara.dat", 0600), 0);  // opened, its read would wait for a writer
    EXPECT_EQ(kit::chr_check(0).result, kit::Check::no_file);
}

}  // namespace
