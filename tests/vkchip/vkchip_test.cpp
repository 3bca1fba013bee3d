// vkchip: banks and palettes to PNG and back. The fixtures' PNGs are made
// and read with libpng's own simplified interface, not with the tool's code.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "platform/screen.h"
#include "tests/support/chips.h"
#include "tests/support/files.h"
#include "tests/support/save_faults.h"
#include "tests/vkchip/vkchip_fixture.h"

namespace {

namespace fs = std::filesystem;
using vk_test::read_file;
using vk_test::record_size;
using vk_test::write_file;

// Every chip different, every colour used, the tails not zero.
vk_test::Picture sample(int n) {
    // The column is c and the row is r: chip 17 at column 2, row 3 gives 17 + 2 + 9 + 6 % 5 = 29,
    // so colour 13. Raising n by one moves every pixel to the next colour, 15 going round to 0, so
    // a bank shifted by one differs from the unshifted one in each pixel.
    return [n](int c, int r) { return (n + c + 3 * r + (c * r) % 5) % 16; };
}
std::string sample_bank(int chips, int shift = 0) {
    // The shift reaches the pixels only; the tail of chip n is made from n alone. The tests count
    // on this: an import that keeps the tails of sample_bank(100, 1) and takes the pixels of
    // sample_bank(100) must give exactly sample_bank(100).
    return vk_test::chip_bank(
        chips, [shift](int n) { return sample(n + shift); }, [](int n) { return static_cast<uint8_t>(0xA0 + n % 16); });
}

// Colour i is i, 15 - i, i / 2: sixteen different colours.
uint8_t sample_channel(int colour, int k) {
    const int level[3] = {colour, 15 - colour, colour / 2};
    // Times 17 spreads the levels 0-15 evenly over 0-255, 15 becoming 255. Colour 3 has the levels
    // 3, 12, 1 and so the bytes 51, 204, 17.
    return static_cast<uint8_t>(level[k] * 17);
}
std::string sample_palette() {
    return vk_test::palette_text(
        16, [](int i) { return std::to_string(i) + " " + std::to_string(15 - i) + " " + std::to_string(i / 2); });
}

// Where two banks part, rather than both dumps.
::testing::AssertionResult same_bytes(const std::string& got, const std::string& want) {
    return vk_test::same_bytes(got, want, record_size);
}

// A PNG through libpng's simplified interface: RGB(A) pixels, or 8-bit
// indexes with a colour map of any length.
struct Png {
    int width, height;
    png_uint_32 format;
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> colour_map;  // RGB triples, for PNG_FORMAT_RGB_COLORMAP
};

void write_png(const fs::path& file, const Png& p) {
    // libpng's simplified interface wants the structure zeroed and its version set before the
    // first call.
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = p.width;
    img.height = p.height;
    img.format = p.format;
    // Three bytes make one entry, so a map of 51 bytes has 17 colours; a picture without a map
    // gets 0 entries and a null map below.
    img.colormap_entries = static_cast<png_uint_32>(p.colour_map.size() / 3);
    // The row stride 0 means rows packed without padding. A failed ASSERT leaves only this helper,
    // not the test that called it, so the test goes on without the file.
    ASSERT_TRUE(png_image_write_to_file(&img, file.c_str(), 0, p.pixels.data(), 0,
                                        p.colour_map.empty() ? nullptr : p.colour_map.data()))
        << img.message;
}

// Any PNG as RGBA pixels.
Png read_rgba(const fs::path& file) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(png_image_begin_read_from_file(&img, file.c_str())) << img.message;
    // This has to stand between the two reading calls: the first fills in the file's own format,
    // and both PNG_IMAGE_SIZE and the second call go by the format set here.
    img.format = PNG_FORMAT_RGBA;
    Png p{static_cast<int>(img.width),
          static_cast<int>(img.height),
          PNG_FORMAT_RGBA,
          std::vector<uint8_t>(PNG_IMAGE_SIZE(img)),
          {}};
    // No background is needed because the alpha channel is kept, and no colour map because the
    // format asked for is not an indexed one.
    EXPECT_TRUE(png_image_finish_read(&img, nullptr, p.pixels.data(), 0, nullptr)) << img.message;
    return p;
}

Png as_rgb(const Png& rgba) {
    Png p{rgba.width, rgba.height, PNG_FORMAT_RGB, {}, {}};
    // Copies three bytes of every four. The end of each range is the address of the alpha byte,
    // which is there for every pixel, so the index stays inside the vector.
    for (std::size_t i = 0; i < rgba.pixels.size(); i += 4)
        p.pixels.insert(p.pixels.end(), &rgba.pixels[i], &rgba.pixels[i + 3]);
    return p;
}

// Adds to the fixture a way to name files briefly and a listing of the scratch folder, so that a
// test can compare the folder before and after a command that must fail.
class Vkchip : public VkchipFixture {
protected:
    // Runs vkchip in-process; file names are taken in the test's folder.
    int vkchip(std::vector<std::string> args) {
        // An argument with a dot counts as a file name: "sheet.png" gets the scratch folder put
        // before it, while "import", "16" and "rows" have no dot and pass as they are. Options and
        // absolute paths are left alone too. A file name without a dot would not be moved into the
        // folder.
        for (std::string& a : args)
            if (a.find('.') != std::string::npos && a[0] != '-' && a[0] != '/') a = at(a).string();
        return run(args);
    }

    // The folder's file names, to see that a failed command left nothing behind.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(scratch.path())) names.push_back(e.path().filename().string());
        // A directory iterator gives names in no set order, so they are sorted to let two listings
        // be compared with ==.
        std::sort(names.begin(), names.end());
        return names;
    }
};

// One bank and the palette it is exported with, both as paths under VK_DATA_DIR.
struct Shipped {
    const char* bank;
    const char* palette;
};

// Takes each bank through a PNG in both layouts and each palette through a GIMP palette, and wants
// the same bytes back. Both conversions therefore have to keep the data exactly and the palette
// has to come out in the shipped file's own spacing and line ends.
TEST_F(Vkchip, EveryShippedBankAndPaletteRoundTripsExactly) {
    const std::vector<Shipped> shipped = {
        {"veskchip.c16", "palett.plt"}, {"veskchip.dat", "paleet.dat"}, {"rpg/c_chip.c16", "rpg/palett.plt"}};
    for (const Shipped& s : shipped) {
        const std::string bank = std::string(VK_DATA_DIR) + "/" + s.bank;
        const std::string palette = std::string(VK_DATA_DIR) + "/" + s.palette;
        const std::string original = read_file(bank);
        ASSERT_FALSE(original.empty()) << bank;
        for (const char* layout : {"rows", "sheet"}) {
            SCOPED_TRACE(std::string(s.bank) + " as " + layout);
            // Without this the second layout would import over the bank made by the first and take
            // its record tails from there. A new bank gets zero tails, so the comparison also
            // needs the shipped bank's tails to be zero.
            fs::remove(at("new.c16"));
            ASSERT_EQ(vkchip({"export", bank, palette, "sheet.png", "--layout", layout}), 0) << errors;
            // The import is not told the layout, so it has to work it out from the sheet itself.
            ASSERT_EQ(vkchip({"import", "sheet.png", "new.c16"}), 0) << errors;
            EXPECT_TRUE(same_bytes(read_file(at("new.c16")), original));
        }
        ASSERT_EQ(vkchip({"palette", palette, "colours.gpl"}), 0) << errors;
        ASSERT_EQ(vkchip({"palette", "colours.gpl", "colours.plt"}), 0) << errors;
        EXPECT_EQ(read_file(at("colours.plt")), read_file(palette)) << s.palette;
    }
}

// A sheet's pixel, read by libpng, as the colour number of the sample palette.
int colour_at(const Png& png, int x, int y) {
    // Four bytes to a pixel, rows packed. The cast comes before the multiplication, so the offset
    // is worked out in size_t and not in int.
    const uint8_t* p = &png.pixels[4 * (static_cast<std::size_t>(y) * png.width + x)];
    for (int n = 0; n < 16; ++n)
        if (p[0] == sample_channel(n, 0) && p[1] == sample_channel(n, 1) && p[2] == sample_channel(n, 2) && p[3] == 255)
            return n;
    // No colour number is -1, so a foreign colour or a pixel that is not fully opaque fails any
    // comparison with sample().
    return -1;
}

TEST_F(Vkchip, ExportLaysOutEachChipWhereItsLayoutSays) {
    // In rows, ten chips stand side by side: chip 17 is in column 7 of row 1, at (112, 16), and
    // 256 chips need 26 rows, 416 pixels. In a sheet, chips run down columns of 16: 100 chips fill
    // 7 columns, 112 pixels wide, and chip 17 is the second of the second column, at (16, 16). The
    // cases without a layout show that 100 chips default to rows and 256 to a sheet.
    struct Case {
        int chips;
        const char* layout;  // nullptr: the default for the bank
        int width, height;
        int chip, x, y;  // chip's cell at pixel (x, y)
    } cases[] = {
        {100, nullptr, 160, 160, 17, 112, 16}, {100, "sheet", 112, 256, 17, 16, 16},
        {256, nullptr, 256, 256, 17, 16, 16},  {256, nullptr, 256, 256, 255, 240, 240},
        {256, "rows", 160, 416, 255, 80, 400},
    };
    write_file(at("colours.plt"), sample_palette());
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.chips) + " chips, " + (k.layout ? k.layout : "default") + ", chip " +
                     std::to_string(k.chip));
        write_file(at("bank.c16"), sample_bank(k.chips));
        std::vector<std::string> args = {"export", "bank.c16", "colours.plt", "sheet.png"};
        if (k.layout) args.insert(args.end(), {"--layout", k.layout});
        ASSERT_EQ(vkchip(args), 0) << errors;
        const Png png = read_rgba(at("sheet.png"));
        ASSERT_EQ(png.width, k.width);
        ASSERT_EQ(png.height, k.height);
        // Reads only the 16x16 cell of the case's chip, so a chip laid out elsewhere shows up as
        // wrong colours here.
        for (int r = 0; r < 16; ++r)
            for (int c = 0; c < 16; ++c)
                ASSERT_EQ(colour_at(png, k.x + c, k.y + r), sample(k.chip)(c, r))
                    << "chip pixel (" << c << ", " << r << ")";
    }
}

TEST_F(Vkchip, ImportKeepsTheReplacedBanksRecordTailsAndZeroesANewOnes) {
    write_file(at("colours.plt"), sample_palette());
    const std::string bank = sample_bank(100);
    write_file(at("bank.c16"), bank);
    ASSERT_EQ(vkchip({"export", "bank.c16", "colours.plt", "sheet.png"}), 0) << errors;
    // The bank being replaced is still there, so its tails can be taken over and the whole file
    // has to come out unchanged.
    ASSERT_EQ(vkchip({"import", "sheet.png", "bank.c16"}), 0) << errors;
    EXPECT_TRUE(same_bytes(read_file(at("bank.c16")), bank));

    ASSERT_EQ(vkchip({"import", "sheet.png", "new.c16"}), 0) << errors;
    std::string zero_tails = bank;
    // The two tail bytes are the last of a record of 134 bytes: for chip 3 they are bytes 534 and
    // 535 of the bank.
    for (int n = 0; n < 100; ++n) zero_tails[n * record_size + 132] = zero_tails[n * record_size + 133] = 0;
    EXPECT_TRUE(same_bytes(read_file(at("new.c16")), zero_tails));
}

// An indexed sheet with the palette in another order, as some editors save it.
Png reordered(const Png& rgba) {
    // The map is filled from colour 15 down to colour 0, so colour n stands at index 15 - n. An
    // import that took indexes for colour numbers would turn 3 into 12.
    Png p{rgba.width, rgba.height, PNG_FORMAT_RGB_COLORMAP, {}, {}};
    for (int n = 15; n >= 0; --n)
        for (int k = 0; k < 3; ++k) p.colour_map.push_back(sample_channel(n, k));
    for (std::size_t i = 0; i < rgba.pixels.size(); i += 4) {
        uint8_t index = 16;  // not a colour of the sample palette: the import refuses it
        // Red alone tells the colours apart, since colour n has red 17 * n and no two share it.
        // Red 51 is colour 3 and gets index 12, where the map holds that colour.
        for (int n = 0; n < 16; ++n)
            if (rgba.pixels[i] == sample_channel(n, 0)) index = static_cast<uint8_t>(15 - n);
        p.pixels.push_back(index);
    }
    return p;
}

// The same picture is given in three pixel formats. With --palette the colours decide, so the
// missing indexes of the RGB forms and the changed order of the indexed one make no difference to
// the bank.
TEST_F(Vkchip, ASheetInThePalettesColoursImportsAsItsColourNumbers) {
    write_file(at("colours.plt"), sample_palette());
    const std::string bank = sample_bank(256);
    write_file(at("bank.c16"), bank);
    ASSERT_EQ(vkchip({"export", "bank.c16", "colours.plt", "indexed.png"}), 0) << errors;
    const Png rgba = read_rgba(at("indexed.png"));
    struct Case {
        const char* what;
        Png png;
    } cases[] = {{"RGBA", rgba}, {"RGB", as_rgb(rgba)}, {"indexed, palette reordered", reordered(rgba)}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        write_png(at("drawn.png"), k.png);
        ASSERT_EQ(vkchip({"import", "drawn.png", "bank.c16", "--palette", "colours.plt"}), 0) << errors;
        EXPECT_TRUE(same_bytes(read_file(at("bank.c16")), bank));
    }
}

// An editor that sorts the palette used to recolour the whole bank when the
// import had no --palette: the indexes were taken as the colour numbers.
TEST_F(Vkchip, WithoutPaletteTheFamilysPaletteBesideTheBankTellsTheColours) {
    write_file(at("paleet.dat"), sample_palette());
    const std::string bank = sample_bank(100);
    write_file(at("veskchip.dat"), bank);
    ASSERT_EQ(vkchip({"export", "veskchip.dat", "paleet.dat", "exported.png"}), 0) << errors;
    const Png rgba = read_rgba(at("exported.png"));
    write_png(at("reordered.png"), reordered(rgba));
    write_png(at("rgb.png"), as_rgb(rgba));
    for (const char* sheet : {"reordered.png", "rgb.png", "exported.png"}) {
        SCOPED_TRACE(sheet);
        // Each round starts from a bank with every pixel one colour off, so the match below can
        // only come from what the import wrote. The tails are those of the wanted bank already.
        write_file(at("veskchip.dat"), sample_bank(100, 1));
        ASSERT_EQ(vkchip({"import", sheet, "veskchip.dat"}), 0) << errors;
        EXPECT_TRUE(same_bytes(read_file(at("veskchip.dat")), bank));
        // The run succeeded and still wrote to standard error: the palette it chose by itself is
        // named there.
        EXPECT_NE(errors.find("the colours are those of " + at("paleet.dat").string()), std::string::npos) << errors;
    }

    // No palette file beside: only the untouched export's indexes are the colour numbers.
    fs::remove(at("paleet.dat"));
    for (const char* sheet : {"reordered.png", "rgb.png"}) {
        SCOPED_TRACE(sheet);
        write_file(at("veskchip.dat"), sample_bank(100, 1));
        // Both sheets need a palette to be understood, so the import is refused and the message
        // has to point to the option that supplies one.
        EXPECT_EQ(vkchip({"import", sheet, "veskchip.dat"}), 1);
        EXPECT_NE(errors.find("--palette PALETTE"), std::string::npos) << errors;
        EXPECT_TRUE(same_bytes(read_file(at("veskchip.dat")), sample_bank(100, 1)));
    }
    // The bank still holds the shifted pixels from the last refusal, so this import really has to
    // change it.
    ASSERT_EQ(vkchip({"import", "exported.png", "veskchip.dat"}), 0) << errors;
    EXPECT_TRUE(same_bytes(read_file(at("veskchip.dat")), bank));
}

TEST_F(Vkchip, TheFamilysPaletteIsTheOneThatGoesWithTheBank) {
    // Taken is the palette the import must choose among those beside the bank. The first three
    // bank names each have their own. For a bank of another name the number of chips decides: with
    // both palettes there, 100 chips take paleet.dat and 256 take palett.plt. With only palett.plt
    // there, 100 chips take that.
    struct Case {
        const char* bank;
        int chips;
        std::vector<const char*> beside;
        const char* taken;
    } cases[] = {
        {"veskchip.dat", 100, {"paleet.dat", "palett.plt"}, "paleet.dat"},  // the chip editor's pair
        {"veskchip.c16", 100, {"paleet.dat", "palett.plt"}, "palett.plt"},  // the game's
        {"c_chip.c16", 256, {"paleet.dat", "palett.plt"}, "palett.plt"},    // the RPG family's
        {"mine.c16", 100, {"paleet.dat", "palett.plt"}, "paleet.dat"},
        {"mine.c16", 100, {"palett.plt"}, "palett.plt"},
        {"mine.c16", 256, {"paleet.dat", "palett.plt"}, "palett.plt"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.bank) + " beside " + k.beside.back());
        // A new folder for each case, so that no palette of an earlier case lies beside the bank.
        const vk_test::ScratchDir folder;
        for (const char* p : k.beside) folder.write(p, sample_palette());
        const std::string bank = sample_bank(k.chips);
        folder.write(k.bank, bank);
        const std::string bank_file = (folder.path() / k.bank).string();
        // The sheet goes into the fixture's folder, away from the bank and the palettes, so the
        // palette has to be looked for beside the bank and not beside the sheet.
        ASSERT_EQ(vkchip({"export", bank_file, (folder.path() / k.beside[0]).string(), "sheet.png"}), 0) << errors;
        ASSERT_EQ(vkchip({"import", "sheet.png", bank_file}), 0) << errors;
        // All the palettes hold the same text, so the resulting bank cannot tell which was read;
        // only the message can. The comma closes the file name in it.
        EXPECT_NE(errors.find("the colours are those of " + (folder.path() / k.taken).string() + ","),
                  std::string::npos)
            << errors;
        EXPECT_TRUE(same_bytes(folder.read(k.bank), bank));
    }
}

TEST_F(Vkchip, APaletteMayBeAGimpPaletteWithOrWithoutAByteOrderMark) {
    write_file(at("colours.plt"), sample_palette());
    const std::string bank = sample_bank(100);
    write_file(at("bank.c16"), bank);
    ASSERT_EQ(vkchip({"palette", "colours.plt", "colours.gpl"}), 0) << errors;
    write_file(at("marked.gpl"), "\xEF\xBB\xBF" + read_file(at("colours.gpl")));
    std::string suite_palette_text;  // the sample palette as the suite writes palette files
    for (int i = 0; i < 16; ++i) {
        // A line is 8 characters, CR and LF, 11 bytes with the closing NUL, so it fits.
        char line[16];
        std::snprintf(line, sizeof line, "%2d %2d %2d\r\n", i, 15 - i, i / 2);
        suite_palette_text += line;
    }
    ASSERT_EQ(vkchip({"export", "bank.c16", "colours.plt", "exported.png"}), 0) << errors;
    // With its indexes reversed this sheet gives the right bank only if the colours of the GIMP
    // palette are really used.
    write_png(at("reordered.png"), reordered(read_rgba(at("exported.png"))));
    for (const char* gpl : {"colours.gpl", "marked.gpl"}) {
        SCOPED_TRACE(gpl);
        write_file(at("bank.c16"), sample_bank(100, 1));
        ASSERT_EQ(vkchip({"import", "reordered.png", "bank.c16", "--palette", gpl}), 0) << errors;
        EXPECT_TRUE(same_bytes(read_file(at("bank.c16")), bank));
        ASSERT_EQ(vkchip({"export", "bank.c16", gpl, "again.png"}), 0) << errors;
        // The bank was restored by the import just above, so only the palette's format differs
        // between the two exports, and the PNGs must match byte for byte.
        EXPECT_EQ(read_file(at("again.png")), read_file(at("exported.png")));
        // Removed so that the second round cannot pass on the file the first one left.
        fs::remove(at("back.plt"));
        ASSERT_EQ(vkchip({"palette", gpl, "back.plt"}), 0) << errors;
        EXPECT_EQ(read_file(at("back.plt")), suite_palette_text);
    }
}

TEST_F(Vkchip, AReadOnlyTargetIsRefusedWithItsReason) {
    write_file(at("colours.plt"), sample_palette());
    write_file(at("bank.c16"), sample_bank(100));
    // The sheet and the palettes have to exist before the cases run, since each case is refused
    // for a target that is already there.
    ASSERT_EQ(vkchip({"export", "bank.c16", "colours.plt", "sheet.png"}), 0) << errors;
    ASSERT_EQ(vkchip({"palette", "colours.plt", "colours.gpl"}), 0) << errors;
    struct Case {
        std::vector<std::string> args;
    } cases[] = {
        {{"import", "sheet.png", "bank.c16"}},
        {{"export", "bank.c16", "colours.plt", "sheet.png"}},
        {{"palette", "colours.gpl", "colours.plt"}},
    };
    for (const Case& k : cases) {
        // In every case the file to be written is the last argument.
        const std::string target = k.args.back();
        SCOPED_TRACE(k.args[0] + " to " + target);
        const std::string before = read_file(at(target));
        fs::permissions(at(target), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        EXPECT_EQ(vkchip(k.args), 1);
        EXPECT_NE(errors.find(at(target).string() + ": is read-only"), std::string::npos) << errors;
        EXPECT_EQ(read_file(at(target)), before);
        // Adds the owner's write bit and keeps the others, so the next case meets only one
        // read-only file, its own target.
        fs::permissions(at(target), fs::perms::owner_write, fs::perm_options::add);
    }
}

// A FIFO or a folder given for a file is refused at once, never waited on.
TEST_F(Vkchip, AFileThatIsNoRegularFileIsRefusedWithoutWaiting) {
    write_file(at("colours.plt"), sample_palette());
    write_file(at("bank.c16"), sample_bank(100));
    ASSERT_EQ(vkchip({"export", "bank.c16", "colours.plt", "sheet.png"}), 0) << errors;
    // Opening a FIFO waits until the other end is opened too, and nobody opens it here. A command
    // that opened it plainly would hang the test instead of failing it.
    ASSERT_EQ(mkfifo(at("pipe.c16").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(at("pipe.plt").c_str(), 0600), 0);
    fs::create_directory(at("folder.png"));
    ASSERT_EQ(mkfifo(at("pipe.png").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(at("pipe.gpl").c_str(), 0600), 0);
    struct Case {
        std::vector<std::string> args;
        // The message looked for is the full path of the refused file followed by says. The input
        // cases leave says at its default and ask only for the start of a reason; the output cases
        // give the kind of file.
        std::string refused, says = ": is";
    } cases[] = {
        {{"export", "pipe.c16", "colours.plt", "out.png"}, "pipe.c16"},
        {{"export", "bank.c16", "pipe.plt", "out.png"}, "pipe.plt"},
        {{"import", "folder.png", "bank.c16"}, "folder.png"},
        {{"import", "sheet.png", "bank.c16", "--palette", "pipe.plt"}, "pipe.plt"},
        // Outputs, by what they are.
        {{"export", "bank.c16", "colours.plt", "pipe.png"}, "pipe.png", " is a FIFO, not a file"},
        {{"export", "bank.c16", "colours.plt", "folder.png"}, "folder.png", " is a folder, not a file"},
        {{"palette", "colours.plt", "pipe.gpl"}, "pipe.gpl", " is a FIFO, not a file"},
        {{"icon", "bank.c16", "colours.plt", "1", "16", "pipe.png"}, "pipe.png", " is a FIFO, not a file"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.args[0] + " " + k.refused);
        EXPECT_EQ(vkchip(k.args), 1);
        EXPECT_NE(errors.find(at(k.refused).string() + k.says), std::string::npos) << errors;
    }
    // Two of the cases were imports into this bank, and neither may have touched it.
    EXPECT_EQ(read_file(at("bank.c16")), sample_bank(100));
}

TEST_F(Vkchip, OneColourOffIsRejectedWithItsPixelAndTheBankUntouched) {
    write_file(at("colours.plt"), sample_palette());
    const std::string bank = sample_bank(100);
    write_file(at("bank.c16"), bank);
    ASSERT_EQ(vkchip({"export", "bank.c16", "colours.plt", "indexed.png"}), 0) << errors;
    Png png = as_rgb(read_rgba(at("indexed.png")));
    // The sheet is 160 pixels wide with three bytes to a pixel, so pixel (21, 35) starts at byte 3
    // * 5621 = 16863.
    uint8_t* p = &png.pixels[3 * (35 * 160 + 21)];
    // Every red in the sample palette is a multiple of 17, and flipping the lowest bit moves it by
    // one, so the new colour is surely not in the palette.
    p[0] ^= 1;
    const std::string colour = [&] {
        char s[8];
        // Made after the change, so it is the wrong colour and not the original one. "#", six
        // digits and the NUL fill the 8 bytes exactly.
        std::snprintf(s, sizeof s, "#%02X%02X%02X", p[0], p[1], p[2]);
        return std::string(s);
    }();
    png.pixels[3 * (120 * 160 + 3)] ^= 1;  // a later one is not the one named
    write_png(at("drawn.png"), png);
    // Listed after the last file of the test is written, so any difference later was left by the
    // import.
    const std::vector<std::string> before = files();
    EXPECT_EQ(vkchip({"import", "drawn.png", "bank.c16", "--palette", "colours.plt"}), 1);
    EXPECT_NE(errors.find("pixel (21, 35) has colour " + colour), std::string::npos) << errors;
    EXPECT_NE(errors.find("nothing written"), std::string::npos) << errors;
    EXPECT_TRUE(same_bytes(read_file(at("bank.c16")), bank));
    EXPECT_EQ(files(), before);
}

TEST_F(Vkchip, BadSheetsAreRefusedAndNothingIsWritten) {
    write_file(at("colours.plt"), sample_palette());
    write_file(at("game.c16"), sample_bank(100));
    write_file(at("rpg.c16"), sample_bank(256));
    ASSERT_EQ(vkchip({"export", "game.c16", "colours.plt", "good.png"}), 0) << errors;
    const std::string good = read_file(at("good.png"));
    write_file(at("truncated.png"), good.substr(0, good.size() / 2));
    // IEND carries no data: its length, type and checksum are four bytes each, 12 in all.
    write_file(at("tail_cut.png"), good.substr(0, good.size() - 12));  // the IEND chunk gone
    std::string bad_crc = good;
    // The chunk's data starts right after the four letters, so this changes a byte of the
    // compressed data while the stored checksum stays as it was.
    bad_crc[good.find("IDAT") + 10] ^= 0x55;
    write_file(at("bad_crc.png"), bad_crc);
    write_file(at("text.png"), "not a picture\n");

    // The width is right for rows, but 150 is not a multiple of the 16 pixels of a chip.
    Png grey{160, 150, PNG_FORMAT_GRAY, std::vector<uint8_t>(160 * 150, 0), {}};
    write_png(at("short.png"), grey);
    // 17 colours in the map, and one pixel that uses the 17th.
    Png seventeen{160, 160, PNG_FORMAT_RGB_COLORMAP, std::vector<uint8_t>(160 * 160, 3), {}};
    // Every entry is a different colour, and the largest red is 16 * 15 = 240, so the values fit
    // in a byte.
    for (int n = 0; n < 17; ++n)
        seventeen.colour_map.insert(seventeen.colour_map.end(), {uint8_t(n * 15), uint8_t(n), 0});
    // Pixel (40, 9) alone uses index 16, which no colour number can be; all the others use index
    // 3.
    seventeen.pixels[9 * 160 + 40] = 16;
    write_png(at("seventeen.png"), seventeen);
    Png rgb = as_rgb(read_rgba(at("good.png")));
    write_png(at("rgb.png"), rgb);

    struct Case {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"truncated.png", "game.c16"}, "truncated.png: is a damaged PNG file"},
        {{"tail_cut.png", "game.c16"}, "tail_cut.png: is a damaged PNG file"},
        {{"bad_crc.png", "game.c16"}, "bad_crc.png: is a damaged PNG file"},
        {{"text.png", "game.c16"}, "text.png: is not a PNG file"},
        {{"short.png", "game.c16"}, "wrong sheet size 160x150"},
        {{"good.png", "game.c16", "--layout", "sheet"}, "wrong sheet size 160x160"},
        {{"seventeen.png", "game.c16"},
         "seventeen.png: its palette may no longer be in the order of the colour numbers"},
        {{"rgb.png", "game.c16"}, "--palette"},
        {{"missing.png", "game.c16"}, "missing.png: No such file"},
    };
    // The sheet is sound, the bank it would replace holds another number of chips.
    EXPECT_EQ(vkchip({"import", "good.png", "rpg.c16"}), 1);
    // 256 records of 134 bytes are 34304 bytes, where the 100 chips of the sheet would make 13400.
    EXPECT_NE(errors.find("rpg.c16: holds 34304 bytes, not a bank of 100 chips"), std::string::npos) << errors;
    EXPECT_TRUE(same_bytes(read_file(at("rpg.c16")), sample_bank(256)));
    // Each case runs twice: over an existing bank, which must keep its bytes, and then to a name
    // that does not exist, which must not appear.
    for (Case& k : cases) {
        SCOPED_TRACE(k.args[0]);
        const std::string bank_file = k.args[1];
        const std::string bank = read_file(at(bank_file));
        const std::vector<std::string> before = files();
        // Putting the command in front moves the bank's name from place 1 to place 2. That is why
        // it is copied out before this and replaced at place 2 further down.
        k.args.insert(k.args.begin(), "import");
        EXPECT_EQ(vkchip(k.args), 1);
        EXPECT_NE(errors.find(k.message), std::string::npos) << errors;
        EXPECT_TRUE(same_bytes(read_file(at(bank_file)), bank));
        EXPECT_EQ(files(), before);
        // Normally there is nothing to remove, which is no error. If an earlier case wrongly made
        // the bank, this keeps it from failing the later ones as well.
        fs::remove(at("new.c16"));
        k.args[2] = "new.c16";
        EXPECT_EQ(vkchip(k.args), 1);
        EXPECT_FALSE(fs::exists(at("new.c16"))) << "a new bank was made";
    }
}

TEST_F(Vkchip, ExportRefusesWhatItCannotShowExactly) {
    write_file(at("colours.plt"), sample_palette());
    std::string wide = sample_bank(100);
    // The first byte of a record holds the width less one, so 31 reads as 32 pixels. For chip 5 it
    // is byte 670 of the bank.
    wide[5 * record_size] = 31;  // chip 5 claims to be 32 pixels wide
    write_file(at("wide.c16"), wide);
    // 97 whole records are 12998 bytes, so 13000 ends two bytes into another one.
    write_file(at("short.c16"), sample_bank(100).substr(0, 13000));
    write_file(at("game.c16"), sample_bank(100));
    // Colours count from 0, so the second line is colour 1. This file is short of colours too, but
    // the value out of range is what gets reported.
    write_file(at("bright.plt"), "0 0 0\n1 1 16\n");
    write_file(at("few.plt"), "0 0 0 1 1 1\n");
    struct Case {
        const char* bank;
        const char* palette;
        const char* message;
    } cases[] = {
        {"wide.c16", "colours.plt", "wide.c16: chip 5 is not a 16x16 picture (its record says 32x16)"},
        {"short.c16", "colours.plt", "short.c16: 13000 bytes is no chip bank"},
        {"game.c16", "bright.plt", "bright.plt: colour 1 has blue 16, intensities run from 0 to 15"},
        {"game.c16", "few.plt", "few.plt: holds 2 colours, a palette has 16"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.bank + std::string(" ") + k.palette);
        EXPECT_EQ(vkchip({"export", k.bank, k.palette, "out.png"}), 1);
        EXPECT_NE(errors.find(k.message), std::string::npos) << errors;
        EXPECT_FALSE(fs::exists(at("out.png")));
    }
}

TEST_F(Vkchip, AMistypedTargetThatIsAnotherKindOfFileIsNotOverwritten) {
    write_file(at("colours.plt"), sample_palette());
    write_file(at("game.c16"), sample_bank(100));
    ASSERT_EQ(vkchip({"palette", "colours.plt", "colours.gpl"}), 0) << errors;
    write_file(at("notes.gpl"), "my notes\n");
    // What the target holds decides, not its name: notes.gpl has the right ending and is refused
    // all the same. In the first case the target is also the bank being exported, which a mistyped
    // name could otherwise destroy.
    struct Case {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"export", "game.c16", "colours.plt", "game.c16"}, "game.c16: is there and is not a PNG file"},
        {{"palette", "colours.gpl", "game.c16"}, "game.c16: is there and is not a palette file"},
        {{"palette", "colours.plt", "notes.gpl"}, "notes.gpl: is there and is not a GIMP palette"},
    };
    for (const Case& k : cases) {
        const std::string target = k.args.back();
        const std::string before = read_file(at(target));
        EXPECT_EQ(vkchip(k.args), 1);
        EXPECT_NE(errors.find(k.message), std::string::npos) << errors;
        EXPECT_EQ(read_file(at(target)), before);
    }
    // A file of the kind the command writes is replaced.
    ASSERT_EQ(vkchip({"palette", "colours.gpl", "colours.plt"}), 0) << errors;
    ASSERT_EQ(vkchip({"export", "game.c16", "colours.plt", "sheet.png"}), 0) << errors;
    // Writes over the sheet of the line before in the other layout, so a PNG of a different size
    // is replaced too.
    EXPECT_EQ(vkchip({"export", "game.c16", "colours.plt", "sheet.png", "--layout", "sheet"}), 0) << errors;
}

TEST_F(Vkchip, GimpPalettesRoundToTheNearestLevelAndAreWrittenAsTheSuiteWritesPalettes) {
    // CR LF ends, a comment and an empty line are all allowed before the colours and must not be
    // counted as colours.
    std::string gpl = "GIMP Palette\r\nName: drawn\r\nColumns: 4\r\n# made elsewhere\r\n\r\n";
    // A level is the value divided by 17, rounded: 8 gives 0.47 and so 0, 9 gives 0.53 and so 1,
    // 255 gives 15. The number in the colour's name must not be read as a value.
    gpl += "  8   9 255\tnearly black, 1, full\r\n";
    gpl += "25 26 42\r\n";  // 1.47, 1.53, 2.47
    // Fourteen more colours make 16. Their reds are exact multiples of 17, the last one 255 and so
    // level 15.
    for (int n = 2; n < 16; ++n) gpl += std::to_string(17 * n) + " 0 0 red " + std::to_string(n) + "\r\n";
    write_file(at("drawn.gpl"), gpl);
    ASSERT_EQ(vkchip({"palette", "drawn.gpl", "paleet.dat"}), 0) << errors;
    const std::string text = read_file(at("paleet.dat"));
    // Each written line is 10 bytes, so these are the first two colours, 160 bytes are all 16, and
    // the last colour starts at byte 150.
    EXPECT_EQ(text.substr(0, 20), " 0  1 15\r\n 1  2  2\r\n");
    EXPECT_EQ(text.size(), 160u);
    EXPECT_EQ(text.substr(150), "15  0  0\r\n");

    // A seventeenth colour is refused, not dropped.
    write_file(at("more.gpl"), gpl + "1 2 3\r\n");
    write_file(at("few.gpl"), "GIMP Palette\n0 0 0\n");
    write_file(at("plain.gpl"), "0 0 0\n");
    write_file(at("over.gpl"), "GIMP Palette\n0 0 256\n");
    struct Case {
        std::vector<std::string> args;
        // Status 1 is for a file whose contents are refused. Status 2 is for a wrong command:
        // exactly one of the two names has to end in .gpl, and the last two cases have both or
        // neither.
        int status;
        const char* message;
    } cases[] = {
        {{"more.gpl", "p.plt"}, 1, "more.gpl: has more than 16 colours"},
        {{"few.gpl", "p.plt"}, 1, "few.gpl: has 1 colours, a palette has 16"},
        {{"plain.gpl", "p.plt"}, 1, "plain.gpl: is not a GIMP palette"},
        {{"over.gpl", "p.plt"}, 1, "over.gpl: line 2: a colour is red, green and blue, 0-255 each"},
        {{"drawn.gpl", "other.gpl"}, 2, "GIMP palette named *.gpl"},
        {{"paleet.dat", "p.plt"}, 2, "GIMP palette named *.gpl"},
    };
    for (Case& k : cases) {
        SCOPED_TRACE(k.args[0]);
        k.args.insert(k.args.begin(), "palette");
        EXPECT_EQ(vkchip(k.args), k.status);
        EXPECT_NE(errors.find(k.message), std::string::npos) << errors;
        EXPECT_FALSE(fs::exists(at("p.plt")));
    }
}

TEST_F(Vkchip, WrongCommandLinesAreTold) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{}, "no command given"},
        {{"draw", "a.png"}, "unknown command draw"},
        {{"export", "a.c16", "b.plt"}, "export takes 3 files"},
        {{"import", "a.png", "b.c16", "--layout", "grid"}, "--layout is rows or sheet, not \"grid\""},
        {{"import", "a.png", "b.c16", "--palette"}, "--palette needs a value"},
        {{"export", "a.c16", "b.plt", "c.png", "--palette", "b.plt"}, "--palette is for import"},
        {{"import", "a.png", "b.c16", "-x"}, "unknown option -x"},
    };
    for (const Case& k : cases) {
        // None of these files exist. A missing file would give status 1, so status 2 shows that
        // the command line is checked before any file is opened.
        EXPECT_EQ(vkchip(k.args), 2);
        EXPECT_NE(errors.find(k.message), std::string::npos) << errors;
        EXPECT_NE(errors.find("vkchip --help"), std::string::npos) << errors;
    }
}

// The built program, as a person runs it: no window, no screen of its own left behind.
TEST(VkchipProgram, HelpIsAManualPageAndAnErrorIsStatusOne) {
    const std::string bin = std::string(VK_BIN_DIR) + "/vkchip";
    // Takes DISPLAY and VK_SCREEN out of the program's environment, so the help has to print
    // without a screen to draw on.
    std::FILE* p = popen(("env -u DISPLAY -u VK_SCREEN " + bin + " --help").c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string text;
    char buf[4096];
    // fread may return fewer bytes than asked for, so just the n it got are added; 0 ends the loop
    // at the end of the output.
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) text.append(buf, n);
    EXPECT_EQ(pclose(p), 0);
    // A heading has to fill a line of its own. The line end put before the text lets a heading on
    // the very first line match as well.
    for (const char* heading : {"NAME", "SYNOPSIS", "DESCRIPTION", "LAYOUTS", "EXIT STATUS", "EXAMPLES"})
        EXPECT_NE(("\n" + text).find(std::string("\n") + heading + "\n"), std::string::npos) << heading;
    const int status =
        std::system(("env -u DISPLAY " + bin + " import /nonexistent.png /tmp/x.c16 2>/dev/null").c_str());
    // The exit status means something only if the program ended by itself, so that is asked first;
    // a crash by signal fails the test too.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
}

// An import replaces the bank through the safe replacement: killed or failed
// at any step, the bank is the whole old one or the whole new one.
TEST(VkchipProgram, AnImportHoldsUnderEveryFault) {
    // The file names below are bare and so are taken in the current directory; no helper puts a
    // folder before them as in the tests above.
    vk_test::WorkDir folder;
    vk::OffScreen screen;
    // This test does not use the fixture, so it opens graphics itself, on the screen made just
    // before, as the export run in this process expects.
    int driver = vk::DETECT, mode = 0;
    vk::initgraph(&driver, &mode, "");
    write_file("colours.plt", sample_palette());
    write_file("new.c16", sample_bank(100, 1));
    std::ostringstream out, err;
    ASSERT_EQ(vkchip::run({"export", "new.c16", "colours.plt", "sheet.png"}, out, err), 0) << err.str();
    // The bank served only to make the sheet. From here on the sheet and the palette are the
    // inputs, and these bytes are what a finished import must produce.
    std::filesystem::remove("new.c16");
    // The bank starts as sample_bank(100) and is to become sample_bank(100, 1). The two differ in
    // every pixel but have the same tails, so keeping the old tails gives exactly the new bytes,
    // and a mixture of the two would match neither.
    EXPECT_TRUE(vk_test::program_holds_under_faults(
        {{"bank.c16", sample_bank(100), sample_bank(100, 1)}},
        std::string(VK_BIN_DIR) + "/vkchip import sheet.png bank.c16 --palette colours.plt",
        {"colours.plt", "sheet.png"}));
}

}  // namespace
