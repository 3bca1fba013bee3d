// The map files: the exact text, saving and loading back, and files that
// are missing, cut short or cannot be written.
#include <sys/stat.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "rpgkit/map_file.h"
#include "tests/rpgkit/rpgkit_test.h"
#include "tests/support/save_faults.h"

namespace {

using namespace rpgkit_test;
namespace kit = rpgkit;

// Every table filled from `seed`, with negatives, extremes and names that
// tell the slots apart.
void fill(int seed) {
    // The cell value falls by 50 for each step of b and rises by 1 for each step of a, so swapped
    // indexes show: with seed 0, map[1][0] is 1 and map[0][1] is -50.
    for (int a = 0; a < kit::map_size; ++a)
        for (int b = 0; b < kit::map_size; ++b) kit::map[a][b] = static_cast<int16_t>(seed + a - 50 * b);
    // Set after the loop, which would overwrite it: the lowest int16_t, in the last cell the file
    // holds.
    kit::map[49][49] = -32768;
    for (int e = 0; e < kit::mono_count; ++e)
        for (int k = 0; k < 4; ++k) kit::mono[e][k] = static_cast<int16_t>(seed * 3 - e * 4 - k);
    for (int s = 0; s < kit::slot_count; ++s) {
        // The slot number and the seed are both in the name, so slot 6 under seed 7 is "hero6_7"
        // and a name from another slot or an earlier fill doesn't match.
        std::snprintf(kit::ch[s].name, sizeof kit::ch[s].name, "%s%d_%d", s % 2 ? "魔王" : "hero", s, seed);
        int k = 0;
        for (int16_t* field : kit::fields(kit::ch[s])) *field = static_cast<int16_t>(seed - s * 30 + k++);
        for (int g = 0; g < kit::get_count; ++g) kit::ch[s].get[g] = static_cast<int16_t>(seed * g - s);
    }
    for (int k = 0; k < kit::map_cr_count; ++k) kit::map_cr[k] = static_cast<int16_t>(seed - 1000 * k);
    // Values on both sides of 32767, where a 16-bit number turns negative if read as signed.
    // Adding the seed wraps modulo 65536: 65535 with seed 7 becomes 6.
    const uint16_t warps[] = {0, 1, 32767, 32768, 40000, 65535};
    for (int e = 0; e < kit::warp_count; ++e)
        for (int k = 0; k < 5; ++k) kit::warp[e][k] = static_cast<uint16_t>(warps[(e + k) % 6] + seed);
}

std::string item(const std::string& what, int value) { return what + " " + std::to_string(value); }

// Adds 43 items for a slot: the name, 22 fields and 20 gets. The counts in items_in_file and in
// the cut-short test rest on this number and order.
void add_slot(std::vector<std::string>& out, int s) {
    const std::string at = "ch[" + std::to_string(s) + "]";
    out.push_back(at + ".name " + vk::sjis::to_utf8(kit::ch[s].name));
    for (int k = 0; k < kit::field_count; ++k)
        out.push_back(item(at + " field " + std::to_string(k), *kit::fields(kit::ch[s])[k]));
    for (int g = 0; g < kit::get_count; ++g)
        out.push_back(item(at + ".get[" + std::to_string(g) + "]", kit::ch[s].get[g]));
}

// The tables as text, one item a line in the order of the file, then the
// slots the file does not hold: to compare two states and say where they
// part.
std::vector<std::string> tables() {
    std::vector<std::string> out;
    // The second index is the outer loop because the file runs through the first index fastest; a
    // position in this list is then also a position in the file.
    for (int b = 0; b < kit::map_size; ++b)
        for (int a = 0; a < kit::map_size; ++a)
            out.push_back(item("map[" + std::to_string(a) + "][" + std::to_string(b) + "]", kit::map[a][b]));
    for (int e = 0; e < kit::mono_count; ++e)
        for (int k = 0; k < 4; ++k)
            out.push_back(item("mono[" + std::to_string(e) + "][" + std::to_string(k) + "]", kit::mono[e][k]));
    for (int s = kit::first_map_slot; s < kit::slot_count; ++s) add_slot(out, s);
    for (int k = 0; k < kit::map_cr_count; ++k)
        out.push_back(item("map_cr[" + std::to_string(k) + "]", kit::map_cr[k]));
    for (int e = 0; e < kit::warp_count; ++e)
        for (int k = 0; k < 5; ++k)
            out.push_back(item("warp[" + std::to_string(e) + "][" + std::to_string(k) + "]", kit::warp[e][k]));
    for (int s = 0; s < kit::first_map_slot; ++s) add_slot(out, s);
    return out;
}

// Comes to 3866, the index in tables() where slots 0-4 begin. It must change together with the
// table sizes or with what add_slot lists.
constexpr std::size_t items_in_file = 2500 + 400 + 20 * (1 + 22 + 20) + 6 + 100;

::testing::AssertionResult same(const std::vector<std::string>& got, const std::vector<std::string>& want) {
    // Checked first, as the loop below indexes both lists by the size of `got`.
    if (got.size() != want.size())
        return ::testing::AssertionFailure() << got.size() << " entries, expected " << want.size();
    for (std::size_t i = 0; i < got.size(); ++i)
        if (got[i] != want[i]) return ::testing::AssertionFailure() << got[i] << ", expected " << want[i];
    return ::testing::AssertionSuccess();
}

// Splits at line feeds and leaves them out. After the loop `from` is just past the last one, so a
// last line without its line feed fails the expectation and is not returned.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t lf; (lf = text.find('\n', from)) != std::string::npos; from = lf + 1)
        lines.push_back(text.substr(from, lf - from));
    EXPECT_EQ(from, text.size()) << "text after the last line feed";
    return lines;
}

// The tests use bare file names, which land in the private folder that is the current directory.
// The screen records beeps, and reading its trace also empties it.
class MapFile : public ::testing::Test {
protected:
    vk_test::WorkDir folder;
    vk::TestScreen screen;
};

TEST_F(MapFile, SavedAndLoadedBackGivesEveryTableExactlyAndSlots0To4AreLeftAlone) {
    fill(7);
    auto want = tables();
    kit::m_save(3);
    // Another seed before loading, so that a value the load missed shows: map[0][0] would be -500,
    // not 7.
    fill(-500);
    const auto before = tables();
    kit::m_load(3);
    // Slots 0-4 are expected as the second fill left them, everything before them as it was saved.
    std::copy(before.begin() + items_in_file, before.end(), want.begin() + items_in_file);
    EXPECT_TRUE(same(tables(), want));
    // 32767 + 7, which the file holds as the signed number -32762.
    EXPECT_EQ(kit::warp[0][2], 32774) << "a warp value above 32767 comes back";
    const std::string file = read_file("map3.dat");
    for (int s = 0; s < kit::first_map_slot; ++s)
        EXPECT_EQ(file.find(kit::ch[s].name), std::string::npos) << "slot " << s << " written";
    EXPECT_EQ(screen.trace(), "");
}

TEST_F(MapFile, TheFileIsTheOldTextLineForLine) {
    fill(0);
    std::strcpy(kit::ch[5].name, "スライム");
    kit::m_save(12);
    const std::vector<std::string> lines = lines_of(read_file("map12.dat"));
    // One line of cells, 100 of mono, two for each of the 20 slots, 6 of map_cr and 20 of warp:
    // 167.
    ASSERT_EQ(lines.size(), 1u + 100 + 40 + 6 + 20);

    // The cells, the first index fastest, each number followed by one blank.
    std::istringstream first(lines[0]);
    int cells = 0;
    // Splitting at single blanks makes a doubled blank an empty item, which fails the comparison.
    // The blank at the end adds no item, so the count stays 2500.
    for (std::string n; std::getline(first, n, ' ');) {
        ASSERT_EQ(n, std::to_string(kit::map[cells % 50][cells / 50])) << "cell " << cells;
        ++cells;
    }
    EXPECT_EQ(cells, 2500);
    EXPECT_EQ(lines[0].back(), ' ');
    EXPECT_EQ(lines[0].substr(0, 12), "0 1 2 3 4 5 ");

    EXPECT_EQ(lines[1], "0 -1 -2 -3");
    EXPECT_EQ(lines[100], "-396 -397 -398 -399");
    EXPECT_EQ(lines[101],
              "スライム -150 -149 -148 -147 -146 -145 -144 -143 -142 -141 -140 -139 -138 -137 -136 -135 "
              "-134 -133 -132 -131 -130 -129");
    EXPECT_EQ(lines[102], "-5 -5 -5 -5 -5 -5 -5 -5 -5 -5 -5 -5 -5 -5 -5 -5 -5 -5 -5 -5 ");
    EXPECT_EQ(lines[140].substr(0, 4), "-24 ");
    EXPECT_EQ(lines[141], "0");
    EXPECT_EQ(lines[146], "-5000");
    // Warp values are written as signed numbers: 40000 - 65536 is -25536.
    EXPECT_EQ(lines[147], "0 1 32767 -32768 -25536");
    EXPECT_EQ(lines[166], "1 32767 -32768 -25536 -1");
    EXPECT_EQ(read_file("map12.dat").find('\r'), std::string::npos);
}

TEST_F(MapFile, TheGoldenMapLoadsAndSavesBackByteForByte) {
    const std::string golden = vk_test::fixture("map3.dat");
    write_file("map3.dat", golden);
    fill(1);
    const auto before = tables();
    kit::m_load(3);
    // Spot checks against the rules its source fills the tables with.
    EXPECT_EQ(kit::map[0][0], -40);
    EXPECT_EQ(kit::map[49][0], 3);
    // Together with map[49][0] this tells the two indexes apart.
    EXPECT_EQ(kit::map[0][49], 21);
    EXPECT_EQ(kit::map[10][20], 110);
    EXPECT_EQ(kit::mono[99][3], 793);
    EXPECT_STREQ(kit::ch[5].name, "スライム5");
    EXPECT_STREQ(kit::ch[6].name, "") << "written as a lone NUL";
    EXPECT_EQ(kit::ch[6].chr, 570);
    EXPECT_STREQ(kit::ch[8].name, "hero8");
    EXPECT_EQ(kit::ch[24].kaiwa, 2391);
    EXPECT_EQ(kit::ch[24].get[19], -33);
    EXPECT_EQ(kit::map_cr[4], -32768);
    EXPECT_EQ(kit::warp[19][4], 65525);
    EXPECT_EQ(kit::warp[3][2], 33011);
    const auto now = tables();
    EXPECT_TRUE(same({now.begin() + items_in_file, now.end()}, {before.begin() + items_in_file, before.end()}))
        << "slots 0-4 are not in a map";
    kit::m_save(4);
    EXPECT_TRUE(vk_test::same_bytes(read_file("map4.dat"), golden));
}

// A map that is missing, a folder or a FIFO (never waited on): one beep,
// as c_load gives, and the tables as they were.
TEST_F(MapFile, AMapThatIsNoFileBeepsOnceAndChangesNothing) {
    std::filesystem::create_directory("map10.dat");
    ASSERT_EQ(mkfifo("map11.dat", 0600), 0);
    fill(1);
    const auto before = tables();
    // 9 was never created, 10 is the folder and 11 the FIFO. Each pass expects a single beep
    // because the trace was emptied by the one before.
    for (int16_t ban : {9, 10, 11}) {
        kit::m_load(ban);
        EXPECT_EQ(screen.trace(), "beep\n") << "map" << ban << ".dat";
        EXPECT_TRUE(same(tables(), before)) << "map" << ban << ".dat";
    }
}

TEST_F(MapFile, AFileCutShortLeavesTheTablesAfterTheCut) {
    fill(2);
    kit::m_save(1);
    const auto saved = tables();
    std::string file = read_file("map1.dat");
    // Cut in slot 7's line, after its name and three numbers.
    std::size_t at = file.find(kit::ch[7].name);
    // The first pass steps over the name, the next three over a number each. The blank after the
    // third number stays, so that number is complete.
    for (int blanks = 0; blanks < 4; ++blanks) at = file.find(' ', at) + 1;
    file.resize(at);
    write_file("map1.dat", file);
    fill(-9);
    const auto old = tables();
    kit::m_load(1);
    const auto now = tables();
    // Slots 5 and 6 whole, then slot 7's name and three numbers: 2990 items from the file, the
    // rest from the fill before the load.
    const std::size_t cut = 2500 + 400 + 2 * (1 + 22 + 20) + 1 + 3;
    EXPECT_TRUE(same({now.begin(), now.begin() + cut}, {saved.begin(), saved.begin() + cut}));
    EXPECT_TRUE(same({now.begin() + cut, now.end()}, {old.begin() + cut, old.end()}));
    EXPECT_EQ(screen.trace(), "");
}

TEST_F(MapFile, LongAndEmptyNamesKeepEveryItemInItsPlace) {
    fill(4);
    kit::ch[6].name[0] = '\0';                                 // a slot never filled
    std::memcpy(kit::ch[8].name, "あいうえおかきくけこ", 20);  // 20 bytes, no room for the NUL
    std::memcpy(kit::ch[9].name, "檗あいうえおかきく檗", 20);  // led by 0x9F, the first range's last lead byte
    kit::m_save(2);
    const auto lines = lines_of(read_file("map2.dat"));
    EXPECT_EQ(lines[103].substr(0, 2), std::string("\0 ", 2));
    // A cut at 19 bytes would split the tenth character, so 18 bytes remain, followed by the
    // blank.
    EXPECT_EQ(lines[107].substr(0, 19), std::string("あいうえおかきくけ") + " ");
    EXPECT_EQ(lines[109].substr(0, 19), std::string("檗あいうえおかきく") + " ");
    fill(5);
    kit::m_load(2);
    EXPECT_STREQ(kit::ch[6].name, "");
    // Seed 4, slot 6: 4 - 6 * 30. An empty name that vanished from the line would shift the
    // numbers after it.
    EXPECT_EQ(kit::ch[6].chr, 4 - 180);
    EXPECT_STREQ(kit::ch[8].name, "あいうえおかきくけ");
    EXPECT_STREQ(kit::ch[9].name, "檗あいうえおかきく");
    EXPECT_EQ(kit::map_cr[5], 4 - 5000);
}

TEST_F(MapFile, AFailedWriteBeepsOnceAndKeepsWhatWasThere) {
    // The folder has something in it, so it can't be replaced by a file, and its content shows
    // whether the failed save touched it.
    std::filesystem::create_directories("map4.dat/inside");
    fill(3);
    kit::m_save(4);
    EXPECT_EQ(screen.trace(), "beep\n");
    EXPECT_TRUE(std::filesystem::is_directory("map4.dat/inside"));
    // A negative number goes into the file name as it is, and the save succeeds without a beep.
    kit::m_save(-4);
    EXPECT_TRUE(std::filesystem::is_regular_file("map-4.dat"));
    EXPECT_EQ(screen.trace(), "");
}

// Whatever step of m_save fails or is killed, the map file is the whole old
// map or the whole new one.
TEST_F(MapFile, TheSaveHoldsUnderEveryFault) {
    const std::string golden = vk_test::fixture("map3.dat");
    write_file("map3.dat", golden);
    kit::m_load(3);
    kit::map[0][0] = 7;
    // map[0][0] is the first number in the file, so the new text differs from the old only before
    // the first blank.
    const std::string changed = "7" + golden.substr(golden.find(' '));
    EXPECT_TRUE(vk_test::holds_under_faults({{"map3.dat", golden, changed}}, [] { kit::m_save(3); }));
}

// A map's names keep no control byte once read; the lone NUL of an empty
// one still reads as the empty name.
TEST_F(MapFile, ControlBytesOfANameAreDroppedAndTheLoneNulIsTheEmptyName) {
    std::string file = vk_test::fixture("map3.dat");
    file.replace(file.find("hero8 "), 6, "he\x1b[2Jro\a8 ");
    write_file("map3.dat", file);
    kit::m_load(3);
    // Only the escape and bell bytes go; "[2J" is printable and stays.
    EXPECT_STREQ(kit::ch[8].name, "he[2Jro8");
    // The first number after the name, still read into its own field.
    EXPECT_EQ(kit::ch[8].chr, 770);
    EXPECT_STREQ(kit::ch[6].name, "");
    EXPECT_EQ(kit::ch[6].chr, 570);
    EXPECT_EQ(screen.trace(), "");
}

}  // namespace
