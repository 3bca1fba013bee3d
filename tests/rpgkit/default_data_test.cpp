// The RPG family's default chip bank as the build makes it: 256 records the
// toolkit takes, the fixed numbers the editors rely on, pictures elsewhere.
#include "tests/rpgkit/rpgkit_test.h"
#include "tests/support/save_faults.h"

namespace {

using namespace rpgkit_test;
using DefaultData = Kit;

bool blank_chip(const vk::Device& d, int n) {
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c)
            if (d.page[1][16 * (n % 16) + r][16 * (n / 16) + c] != 0) return false;
    return true;
}

TEST_F(DefaultData, ChipBankHas256ChipsWithThePlainCellsAtTheirNumbersAndPicturesElsewhere) {
    const std::string bank = read_file(VK_DATA_DIR "/rpg/c_chip.c16");
    ASSERT_EQ(bank.size(), 256u * record_size);
    write_file("c_chip.c16", bank);
    rpgkit::c_load();
    ASSERT_EQ(beeps(), 0);
    for (int n = 0; n < 256; ++n) {
        EXPECT_EQ(bank.substr(n * record_size, 4), std::string("\x0F\0\x0F\0", 4)) << "chip " << n;
        const bool plain = n == 10 || n == 11;  // wipes markers; the lower cell of a one-cell character
        if (n < 100 || n % 2 == 0) {
            EXPECT_EQ(blank_chip(screen.device(), n), plain) << "chip " << n;
        }
    }
}

// The default data's generator writes the puzzle family's four files
// through the same safe replacement.
TEST(DefaultDataGenerator, ItsSavesHoldUnderEveryFault) {
    vk_test::WorkDir folder;
    std::vector<vk_test::SavedFile> files;
    for (const char* name : {"veskchip.c16", "veskchip.dat", "palett.plt", "paleet.dat"}) {
        const std::string built = read_file(std::string(VK_DATA_DIR "/") + name);
        ASSERT_FALSE(built.empty()) << name;
        files.push_back({name, "old " + std::string(name), built});
    }
    EXPECT_TRUE(vk_test::program_holds_under_faults(
        files, VK_BIN_DIR "/vkdatagen " VK_SOURCE_DIR "/data/veskchip.txt " VK_SOURCE_DIR "/data/palett.txt ."));
}

}  // namespace
