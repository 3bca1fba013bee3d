// The real program under the headless driver.
#include "tests/vk_chp/vk_chp_test.h"

namespace {

using namespace vk_chp_test;

std::string record_of_colour(int colour) {
    return record([colour](int, int) { return colour; });
}

TEST(ChipRun, DrawSaveRecolourAndQuit) {
    // Declared before the harness, so that it is destroyed after it. The data files must be in
    // place before the program starts.
    vk_test::WorkDir folder;
    write_file("veskchip.dat", sample_bank());
    write_file("paleet.dat", sample_palette());
    vk::Harness h(VK_BIN_DIR "/vk_chp");
    h.wait();
    EXPECT_EQ(cells(h.device(), 37, 4, 6), "a=終了");
    EXPECT_EQ(cells(h.device(), 49, 2, 4), "ﾛ 0=");
    h.keys("s");
    h.wait();
    // The whole bank is compared, so the tail bytes 0xA0 to 0xAF must survive loading and saving
    // too.
    EXPECT_TRUE(same_bytes(read_file("veskchip.dat"), sample_bank())) << "a save straight after start changed the file";

    // 9 picks colour 8 and / fills chip 0 with it. Only the first 132 bytes are compared: the last
    // two are not part of the picture.
    h.keys("9/s");
    h.wait();
    EXPECT_TRUE(same_bytes(read_file("veskchip.dat").substr(0, record_size - 2),
                           record_of_colour(8).substr(0, record_size - 2)));
    // Two 6s take red of colour 8 from 8 to 10; its line starts at 8 * 10.
    h.keys("p66se");
    h.wait();
    EXPECT_EQ(read_file("paleet.dat").substr(80, 10), "10  7  4\r\n");
    h.keys("a");
    h.wait();
    EXPECT_EQ(h.status(), "exited 0");
    EXPECT_EQ(cells(h.device(), 37, 4, 6), "a=終了") << "the text screen must stay after the end";
    EXPECT_EQ(h.trace().find("beep"), std::string::npos);
}

TEST(ChipRun, StartsOnTheDefaultDataSet) {
    const std::string dir = VK_DATA_DIR;
    if (!std::filesystem::exists(dir + "/veskchip.dat") || !std::filesystem::exists(dir + "/paleet.dat"))
        GTEST_SKIP() << "the default data set is not built in " << dir;
    vk_test::WorkDir folder;
    std::filesystem::copy_file(dir + "/veskchip.dat", "veskchip.dat");
    std::filesystem::copy_file(dir + "/paleet.dat", "paleet.dat");
    // Read before the program runs, because s writes over this copy. 100 records of 134 bytes make
    // 13400.
    const std::string chips = read_file("veskchip.dat");
    ASSERT_EQ(chips.size(), 13400u);
    ASSERT_EQ(read_file("paleet.dat").size(), 160u);
    vk::Harness h(VK_BIN_DIR "/vk_chp");
    h.keys("sa");
    h.wait();
    EXPECT_EQ(h.status(), "exited 0");
    EXPECT_TRUE(same_bytes(read_file("veskchip.dat"), chips));
    EXPECT_EQ(h.trace().find("beep"), std::string::npos);
}

}  // namespace
