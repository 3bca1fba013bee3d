// The default items as the build makes them from data/rpg/items.txt: 200
// real items of every kind, their pictures and second pictures real chips
// of the family's bank that fit the item, and every page of the list
// showing each name whole.
#include <filesystem>
#include <set>
#include <string>

#include "platform/sjis.h"
#include "tests/itemtab/itemtab_test.h"

namespace {

using namespace itemtab_test;

// The editor on the default data set: items, chip bank and colours.
class DefaultItems : public Editor {
protected:
    DefaultItems() {
        for (const char* f : {"al_item1.dat", "al_item2.dat", "c_chip.c16", "palett.plt"})
            std::filesystem::copy_file(std::string(VK_DATA_DIR "/rpg/") + f, f);
    }

    // Whether chip n of the sheet on page 1 has a pixel of any colour but 0.
    bool drawn(int n) const {
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                if (d().page[1][16 * (n % 16) + y][16 * (n / 16) + x] != 0) return true;
        return false;
    }
};

std::string item_name(int n) { return "item " + std::to_string(n) + " " + vk::sjis::to_utf8(itemtab::item[n].name); }

TEST_F(DefaultItems, AllTwoHundredAreRealItemsAndEveryKindIsUsed) {
    start();
    EXPECT_EQ(screen.row(24), "") << "every check number fits";
    const itemtab::aitemu& placeholder = item[200];  // the defaults: never loaded, never shown
    std::set<std::string> names;
    int of_kind[itemtab::kind_count] = {};
    for (int n = 0; n < itemtab::item_count; ++n) {
        const itemtab::aitemu& a = item[n];
        SCOPED_TRACE(item_name(n));
        EXPECT_STRNE(a.name, placeholder.name) << "a placeholder row";
        EXPECT_TRUE(names.insert(a.name).second) << "a second item of this name";
        ASSERT_TRUE(a.syu >= 0 && a.syu < itemtab::kind_count) << "kind " << a.syu;
        ++of_kind[a.syu];
        EXPECT_TRUE(a.hani >= 1 && a.hani <= 9) << "range " << a.hani;
        EXPECT_GE(a.riki, 0);
        EXPECT_GT(a.nedan, 0) << "everything has a price";
    }
    for (int kind = 0; kind < itemtab::kind_count; ++kind)
        EXPECT_GT(of_kind[kind], 0) << "no item of kind " << kind << " " << itemtab::kind_names[kind];
}

TEST_F(DefaultItems, PicturesAndSecondPicturesAreRealChipsThatFitTheItem) {
    start();
    ASSERT_EQ(beeps(screen.trace()), 0) << "the default chip bank loads";
    // The item pictures each kind may use: a spell its kind's icon, or a scroll (74).
    const std::set<int> pictures[itemtab::kind_count] = {
        {41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53},  // 武器: blades, axes, spears, bows, staves, ...
        {55, 56, 57, 58, 59, 61, 62, 63, 64, 65, 67},          // 鎧: shield, helmet, armour, robe, boots, ...
        {69, 72, 73, 74, 75, 76, 77, 78, 79},                  // 道具: herb, antidote, scroll, key, rope, ...
        {60, 66, 68, 69},                                      // お金: coins, gem, bag of gold, chest
        {70, 72},                                              // 傷薬: red potion, herb
        {71, 72},                                              // 精神: blue potion, herb
        {80, 74},                                              // 魔矢
        {81, 74},                                              // 火炎
        {82, 74},                                              // 回復
        {83, 74},                                              // 氷風
        {84, 74},                                              // 停止
        {85, 74},                                              // 魅了
        {86, 74},                                              // 分身
        {87, 74},                                              // 死
        {88, 74},                                              // 帰還
        {89, 74},                                              // 瞬移
    };
    // What an item throws or casts: the stone, spark, arrow, fireball, ice,
    // bolt, knife, axe, sparkles, heart.
    const std::set<int> effects = {9, 90, 91, 92, 93, 94, 95, 96, 97, 99};
    for (int n = 0; n < itemtab::item_count; ++n) {
        const itemtab::aitemu& a = item[n];
        SCOPED_TRACE(item_name(n));
        ASSERT_TRUE(a.syu >= 0 && a.syu < itemtab::kind_count);
        EXPECT_TRUE(pictures[a.syu].count(a.ban)) << "picture " << a.ban << " for kind " << a.syu;
        EXPECT_TRUE(effects.count(a.tban)) << "second picture " << a.tban;
        for (int chip : {static_cast<int>(a.ban), static_cast<int>(a.tban)}) {
            if (chip < 0 || chip > 255) continue;  // not on the sheet: failed above
            EXPECT_TRUE(drawn(chip)) << "chip " << chip << " is blank in the bank";
        }
    }
}

TEST_F(DefaultItems, EveryPageShowsEachNameWholeBeforeTheChipNumber) {
    start();
    for (int16_t top = 0; top <= itemtab::ban_max; top += rpgkit::list_rows) {
        itemtab::list(top);
        for (int i = 0; i < rpgkit::list_rows; ++i) {
            const int n = top + i, row = 2 * i + 2;
            // The name from column 9; the chip number's five columns start at 26.
            std::string want = item[n].name;
            want.resize(17, ' ');
            EXPECT_EQ(vk::sjis::to_utf8(cells(9, row, 17)), vk::sjis::to_utf8(want))
                << item_name(n) << " on the page from " << top;
        }
    }
}

}  // namespace
