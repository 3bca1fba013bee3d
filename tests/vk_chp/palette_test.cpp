// The palette, "paleet.dat" and the palette editor.
#include "tests/vk_chp/vk_chp_test.h"

namespace {

using namespace vk_chp_test;
using ChipPalette = Editor;

std::string colours(const vk::Device& d, int i) {
    return std::to_string(d.palette[i][0]) + " " + std::to_string(d.palette[i][1]) + " " +
           std::to_string(d.palette[i][2]);
}

TEST_F(ChipPalette, StartSetsTheFilesColours) {
    // Nine numbers split by spaces, a tab and a line end must fill three colours in turn: 1 2 3, 4
    // 5 6, 7 8 9. The sample text joins in at its colour 3, "3 12 1", so colours 3 to 15 keep
    // their usual values.
    write_file("paleet.dat", "1 2 3  4\n5\t6 7 8 9\n" + sample_palette().substr(sample_palette().find("3 12")));
    start();
    EXPECT_EQ(colours(screen.device(), 0), "1 2 3");
    EXPECT_EQ(colours(screen.device(), 2), "7 8 9");
    EXPECT_EQ(colours(screen.device(), 15), "15 0 7");
    EXPECT_EQ(vk_chp::rgb[1][1], 5);
}

TEST_F(ChipPalette, TheGoldenPaletteLoadsAndSavesBackByteForByte) {
    const std::string golden = vk_test::fixture("paleet.dat");
    write_file("paleet.dat", golden);
    start();
    EXPECT_EQ(colours(screen.device(), 0), "0 0 0");
    EXPECT_EQ(colours(screen.device(), 1), "15 0 7");
    EXPECT_EQ(colours(screen.device(), 13), "14 14 1");
    EXPECT_EQ(colours(screen.device(), 15), "14 1 14");
    // With the file gone, the bytes compared below can only come from the editor's save.
    std::filesystem::remove("paleet.dat");
    run("pse");
    EXPECT_TRUE(vk_test::same_bytes(read_file("paleet.dat"), golden));
}

TEST_F(ChipPalette, EditorChangesTheCurrentColourAtOnceWithinItsLimits) {
    start();  // colour 7 is 7 8 3
    // 9 moves from colour 7 to 8, p opens the editor and 6 raises red from 8 to 9. No e or a
    // follows, so the keys run out inside the editor and its rows are read while it is still open.
    screen.type("9p6");
    EXPECT_THROW(vk_chp::key_loop(), vk::OutOfKeys);
    EXPECT_EQ(colours(screen.device(), 8), "9 7 4") << "the change must reach the screen before e";
    EXPECT_EQ(cells(2, 21, 29), "s=pl save / l=pl load / e=end");
    EXPECT_EQ(cells(8, 22, 4), "》 9");
    // A bar is value + 1 blocks and a blank: red 9 gives ten blocks, green 7 below gives eight.
    EXPECT_EQ(cells(13, 22, 11), "ﾛﾛﾛﾛﾛﾛﾛﾛﾛﾛ ");
    EXPECT_EQ(cells(10, 23, 2), " 7");
    EXPECT_EQ(cells(13, 23, 9), "ﾛﾛﾛﾛﾛﾛﾛﾛ ");

    // Each row enters the editor afresh on colour 8, red selected.
    struct Case {
        const char* keys;
        const char* rgb;
    } cases[] = {
        {"666666666", "15 7 4"},               // 6 stops at 15
        {"84", "14 7 4"},                      // 8 on red keeps red
        {"2222224444444444444444", "14 7 0"},  // 2 stops at blue, 4 at 0
        {"79", "14 7 0"},                      // 7 and 9 do nothing here
        {"26", "14 8 0"},
    };
    // The colour carries over from row to row (9 7 4 on entry, 15 7 4 after the first), so the
    // order of the rows matters.
    for (const Case& k : cases) {
        screen.type(k.keys);
        EXPECT_THROW(vk_chp::p_chng(8), vk::OutOfKeys);
        EXPECT_EQ(colours(screen.device(), 8), k.rgb) << k.keys;
    }
    EXPECT_EQ(vk_chp::iro, 8);
    screen.type("e");
    vk_chp::p_chng(8);
    EXPECT_EQ(cells(2, 21, 36), std::string(36, ' '));
    EXPECT_EQ(cells(10, 22, 2), "14");  // the rows stay after e
    EXPECT_EQ(colours(screen.device(), 7), "7 8 3");
}

TEST_F(ChipPalette, SaveThenLoadGivesTheSavedPaletteBack) {
    start();
    // Red goes from 7 to 8 and is saved, goes on to 9 unsaved, and l brings the 8 back.
    run("p6s6le");
    EXPECT_EQ(colours(screen.device(), 7), "8 8 3");
    EXPECT_EQ(cells(8, 22, 4), "》 8");
    const std::string file = read_file("paleet.dat");
    ASSERT_EQ(file.size(), 160u);
    // Numbers are padded to two places, so a line takes ten bytes with its CR LF and colour i
    // starts at offset 10 * i.
    EXPECT_EQ(file.substr(0, 10), " 0 15  0\r\n");
    EXPECT_EQ(file.substr(150), "15  0  7\r\n");
    EXPECT_EQ(file.substr(70, 10), " 8  8  3\r\n");
}

TEST_F(ChipPalette, AllZeroPaletteIs160BytesOfTenByteLines) {
    std::string zeros;
    for (int i = 0; i < 16; ++i) zeros += "0 0 0\n";
    write_file("paleet.dat", zeros);
    start();
    run("pse");
    std::string want;
    for (int i = 0; i < 16; ++i) want += " 0  0  0\r\n";
    EXPECT_EQ(read_file("paleet.dat"), want);
}

TEST_F(ChipPalette, BarsOfValuesOutsideTheRangeStayInTheirRow) {
    std::string text;
    for (int i = 0; i < 16; ++i) text += i == 7 ? "40 -3 7\n" : "0 0 0\n";
    write_file("paleet.dat", text);
    start();
    run("p8e");
    // Red 40 gets the 16 blocks of a 15 and green -3 the single block of a 0, while the number
    // beside the bar still reads 40.
    EXPECT_EQ(cells(13, 22, 17), "ﾛﾛﾛﾛﾛﾛﾛﾛﾛﾛﾛﾛﾛﾛﾛﾛ ");
    EXPECT_EQ(cells(13, 23, 2), "ﾛ ");
    EXPECT_EQ(cells(10, 22, 2), "40");
}

TEST_F(ChipPalette, MissingFileKeepsTheStartUpPaletteAndSaveCreatesIt) {
    write_file("veskchip.dat", sample_bank());
    vk::Device& d = screen.device();
    // Called directly, since the fixture's own start() would write the missing palette file.
    vk_chp::start();
    EXPECT_EQ(beeps(), 1);
    EXPECT_EQ(colours(d, 7), "15 15 15");
    EXPECT_EQ(colours(d, 9), "0 0 7");
    run("ple");
    EXPECT_EQ(beeps(), 1) << "l without a file";
    EXPECT_EQ(colours(d, 7), "15 15 15");
    run("pse");
    EXPECT_EQ(read_file("paleet.dat").substr(70, 20), "15 15 15\r\n 7  7  7\r\n");
}

TEST_F(ChipPalette, LoadDiscardsUnsavedEditsOfEveryColour) {
    start();
    run("p6e9p6e");
    EXPECT_EQ(colours(screen.device(), 7), "8 8 3");
    EXPECT_EQ(colours(screen.device(), 8), "9 7 4");
    // 2 selects green, 666 takes it from 7 to 10, 8 goes back to red and l reloads. Green is 7
    // again in the palette, though its row still reads 10.
    run("p26668le");
    EXPECT_EQ(cells(8, 22, 4), "》 8");
    EXPECT_EQ(cells(10, 23, 2), "10") << "only the selected row is redrawn after l";
    EXPECT_EQ(colours(screen.device(), 7), "7 8 3");
    EXPECT_EQ(colours(screen.device(), 8), "8 7 4");
}

}  // namespace
