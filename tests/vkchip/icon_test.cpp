// vkchip icon: chips as square application icons. The icons are read back
// with libpng's own simplified interface, not with the tool's code.
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "platform/screen.h"
#include "tests/support/chips.h"
#include "tests/support/files.h"
#include "tests/vkchip/vkchip_fixture.h"

namespace {

namespace fs = std::filesystem;

// Chip n shows colour (n + c + r) % 16 at pixel (c, r); colour i is
// i, 15 - i, i / 2 at 8 bits.
int colour_at(int n, int c, int r) { return (n + c + r) % 16; }
// A channel runs from 0 to 15, and 17 times 15 is 255, so the product fills the 8-bit range
// exactly. The blue channel halves as a whole number before it is scaled: colour 5 gives 85, 170,
// 34, because 5 / 2 is 2.
std::vector<int> rgba(int colour) { return {colour * 17, (15 - colour) * 17, colour / 2 * 17, 255}; }

struct Icon {
    int side = 0;
    std::vector<uint8_t> pixels;
    // No bounds are checked, so a test must first compare `side` with the size it asked for; an
    // icon that could not be opened has no pixels to index.
    std::vector<int> at(int x, int y) const {
        const uint8_t* p = &pixels[(static_cast<std::size_t>(y) * side + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
};

class VkchipIcon : public VkchipFixture {
protected:
    VkchipIcon() {
        // The bank holds 100 chips, numbers 0 to 99, fewer than the command line accepts. That
        // leaves room for a number like 150, which parses well but names no chip in this bank.
        scratch.write("bank.dat",
                      vk_test::chip_bank(100, [](int n) { return [n](int c, int r) { return colour_at(n, c, r); }; }));
        scratch.write("colours.plt", vk_test::palette_text(16, [](int i) {
                          return std::to_string(i) + " " + std::to_string(15 - i) + " " + std::to_string(i / 2);
                      }));
    }

    // Options go after the output file's name. The tool's status is returned, and what it said is
    // left in `errors` for the assertions to print.
    int icon(const std::string& chips, int size, std::vector<std::string> options = {}) {
        std::vector<std::string> args = {"icon", at("bank.dat"),       at("colours.plt"),
                                         chips,  std::to_string(size), at("icon.png")};
        args.insert(args.end(), options.begin(), options.end());
        return run(args);
    }

    // Gives an icon of side 0 when the file cannot be opened, so the callers' check of `side`
    // fails before a pixel is touched.
    Icon read_icon() const {
        png_image img{};
        img.version = PNG_IMAGE_VERSION;
        Icon i;
        if (!png_image_begin_read_from_file(&img, at("icon.png").c_str())) return i;
        // Has to be set between the two libpng calls and before the buffer is sized:
        // PNG_IMAGE_SIZE counts the channels of this format, and libpng converts whatever the file
        // stores to it.
        img.format = PNG_FORMAT_RGBA;
        EXPECT_EQ(img.width, img.height);
        i.side = static_cast<int>(img.width);
        i.pixels.resize(PNG_IMAGE_SIZE(img));
        EXPECT_TRUE(png_image_finish_read(&img, nullptr, i.pixels.data(), 0, nullptr)) << img.message;
        return i;
    }
};

TEST_F(VkchipIcon, AChipBecomesEvenSquaresOfItsColoursAtEverySizeWithItsSeeThroughColoursClear) {
    for (int size : {16, 32, 48, 64, 256}) {
        ASSERT_EQ(icon("7", size, {"--see-through", "3,12"}), 0) << errors;
        const Icon i = read_icon();
        ASSERT_EQ(i.side, size);
        // The sizes are multiples of 16, so k is whole and each chip pixel must become a k by k
        // square. At size 48, k is 3 and x 15 to 17 all show chip column 5.
        const int k = size / 16;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const int colour = colour_at(7, x / k, y / k);
                // A see-through pixel must be zero in all four channels, not just in alpha. Chip 7
                // has colour 12 at column 5 of row 0, so that square is clear.
                const std::vector<int> want = colour == 3 || colour == 12 ? std::vector<int>{0, 0, 0, 0} : rgba(colour);
                ASSERT_EQ(i.at(x, y), want) << "size " << size << " at " << x << "," << y;
            }
    }
}

TEST_F(VkchipIcon, ATallPictureIsCentredAndScaledByAreaWhereNoWholeNumberFits) {
    // "7/8" stacks two chips into a picture 16 wide and 32 high, so the height decides the scale.
    // At 32 the scale is 1 and (32 - 16) / 2 leaves 8 clear columns on each side; at 16 it is a
    // half, giving 8 columns from 4. `right` is the first clear column after the picture.
    struct Case {
        int size;
        int left, right;  // the columns the picture covers, whole
    } cases[] = {{32, 8, 24}, {16, 4, 12}, {64, 16, 48}};
    for (const Case& k : cases) {
        ASSERT_EQ(icon("7/8", k.size), 0) << errors;
        const Icon i = read_icon();
        ASSERT_EQ(i.side, k.size);
        for (int y = 0; y < k.size; ++y)
            for (int x = 0; x < k.size; ++x)
                ASSERT_EQ(i.at(x, y)[3], x >= k.left && x < k.right ? 255 : 0) << k.size << " at " << x << "," << y;
    }
    // 1.5 times: an area scale keeps the picture's area, 16 x 32 x 2.25
    // pixels, and a pixel inside one chip pixel keeps its colour.
    ASSERT_EQ(icon("7/8", 48), 0) << errors;
    const Icon i = read_icon();
    double alpha = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x) alpha += i.at(x, y)[3] / 255.0;
    // The picture is 24 by 48 here, 1152 pixels of full alpha. The tolerance allows each of the
    // icon's pixels an error of one alpha step, 1/255.
    EXPECT_NEAR(alpha, 16 * 32 * 2.25, 48 * 48 / 255.0);
    EXPECT_EQ(i.at(12, 0), rgba(colour_at(7, 0, 0))) << "the top left pixel, 1.5 px wide, starts at 12";
    EXPECT_EQ(i.at(12, 47), rgba(colour_at(8, 0, 15))) << "and the bottom one ends at 48";
}

TEST_F(VkchipIcon, TheEditingGridDrawsItsLinesBetweenCellsOfFourPixelsOrMore) {
    ASSERT_EQ(icon("7", 64, {"--grid", "15"}), 0) << errors;
    Icon i = read_icon();
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // At 64 a cell is 4 pixels wide. Its first column and row carry the line, and the last
            // column and row of the icon close the grid.
            const bool line = x % 4 == 0 || y % 4 == 0 || x == 63 || y == 63;
            ASSERT_EQ(i.at(x, y), rgba(line ? 15 : colour_at(7, x / 4, y / 4))) << x << "," << y;
        }
    // Cells are only 2 pixels wide at this size, so the option is accepted but must change
    // nothing.
    ASSERT_EQ(icon("7", 32, {"--grid", "15"}), 0) << errors;
    i = read_icon();
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) ASSERT_EQ(i.at(x, y), rgba(colour_at(7, x / 2, y / 2))) << "no room for lines";
}

TEST_F(VkchipIcon, AWrongCommandWritesNothingAndSaysWhy) {
    scratch.write("not-a-bank", "twelve bytes");
    struct Case {
        std::vector<std::string> args;
        // 2 is expected for a malformed command line, 1 when the command is well formed but a file
        // or the chip it names does not serve.
        int status;
        const char* message;
    } cases[] = {
        {{"icon", "bank.dat", "colours.plt", "7", "8", "icon.png"}, 2, "the size is a number from 16 to 1024"},
        {{"icon", "bank.dat", "colours.plt", "7/", "16", "icon.png"}, 2, "a chip is a number from 0 to 255"},
        {{"icon", "bank.dat", "colours.plt", "7,8/9", "16", "icon.png"}, 2, "every row of chips"},
        {{"icon", "bank.dat", "colours.plt", "7", "16"}, 2, "icon takes a bank, a palette"},
        {{"icon", "bank.dat", "colours.plt", "7", "16", "icon.png", "--grid", "16"}, 2, "the grid's colour"},
        {{"icon", "bank.dat", "colours.plt", "7", "16", "icon.png", "--tint"}, 2, "unknown option --tint"},
        {{"icon", "bank.dat", "colours.plt", "150", "16", "icon.png"}, 1, "the bank has no chip 150"},
        {{"icon", "not-a-bank", "colours.plt", "7", "16", "icon.png"}, 1, "not-a-bank: is no chip bank"},
        {{"icon", "bank.dat", "missing.plt", "7", "16", "icon.png"}, 1, "missing.plt: cannot be read"},
    };
    for (Case& k : cases) {
        // File names in the table become scratch paths here. They are told apart by their dot,
        // which no chip list, size or option in the table has; the one name without a dot is
        // matched by itself.
        for (std::string& a : k.args)
            if (a.find('.') != std::string::npos || a == "not-a-bank") a = at(a).string();
        EXPECT_EQ(run(k.args), k.status) << errors;
        const std::string said = errors;
        EXPECT_NE(said.find(k.message), std::string::npos) << said;
        // A single newline means that the whole complaint is one line.
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_FALSE(fs::exists(at("icon.png"))) << said;
    }
}

}  // namespace
