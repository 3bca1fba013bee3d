// vkchip map and vkchip tmx on the map editor's golden map: the picture's
// cells and characters, the Tiled map drawn from its layers and tileset as
// Tiled draws them (read back with libpng and plain text search, not with
// the tool's code), and what is refused.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "platform/screen.h"
#include "tests/support/chips.h"
#include "tests/support/files.h"
#include "tests/support/utf8.h"
#include "tests/vkchip/vkchip_fixture.h"

namespace {

namespace fs = std::filesystem;
using vk_test::read_file;
using vk_test::write_file;

// Only read: the fixture copies it into the scratch directory, and the tests change or cut copies.
const std::string golden = VK_SOURCE_DIR "/tests/fixtures/mapedit/map4.dat";

// Colour i shows as i, 15 - i, i / 2: sixteen different colours.
std::string palette_text() {
    return vk_test::palette_text(
        16, [](int i) { return std::to_string(i) + " " + std::to_string(15 - i) + " " + std::to_string(i / 2); });
}
// Finds the colour number by comparing all three channels with the palette's values times 17. Red
// alone differs for every i, so at most one number matches; anything else gives -1.
int colour_of(const uint8_t* rgb) {
    for (int i = 0; i < 16; ++i)
        if (rgb[0] == i * 17 && rgb[1] == (15 - i) * 17 && rgb[2] == i / 2 * 17) return i;
    return -1;
}

// Colour numbers, a byte a pixel.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> colours;
    int at(int x, int y) const { return colours[static_cast<std::size_t>(y) * width + x]; }
};

// Reading as RGB makes libpng resolve an indexed file's palette, so the result depends on the
// colours shown and not on the order of the file's entries. A colour outside the palette is stored
// as 255, the byte that -1 becomes, and so equals no colour number.
Picture read_png(const fs::path& file) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    EXPECT_TRUE(png_image_begin_read_from_file(&img, file.c_str())) << img.message;
    img.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(img));
    EXPECT_TRUE(png_image_finish_read(&img, nullptr, rgb.data(), 0, nullptr)) << img.message;
    Picture p{static_cast<int>(img.width), static_cast<int>(img.height), {}};
    for (std::size_t i = 0; i < rgb.size(); i += 3) p.colours.push_back(static_cast<uint8_t>(colour_of(&rgb[i])));
    return p;
}

// The chip of the numbered bank that a 16x16 cell shows (its left half
// colour n mod 16, its right half n / 16), or -1.
int chip_in(const Picture& p, int left, int top) {
    // One dot from each half gives the two digits, and the loop then demands that the halves are
    // even. Chip 101 has 5 on the left and 6 on the right: 6 * 16 + 5.
    const int l = p.at(left, top), r = p.at(left + 8, top);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (p.at(left + x, top + y) != (x < 8 ? l : r)) return -1;
    return r * 16 + l;
}

// The numbers of the csv data of a TMX layer.
std::vector<int> layer(const std::string& tmx, const std::string& name) {
    // The search starts at the first layer element, so an earlier name in the file cannot match.
    // When a step finds nothing, npos carries through the later searches and the result is empty,
    // which the caller's size check catches.
    const std::size_t at = tmx.find("<layer id=\"");
    std::size_t from = tmx.find("name=\"" + name + "\" width", at);
    from = tmx.find("<data encoding=\"csv\">", from);
    const std::size_t to = tmx.find("</data>", from);
    if (from == std::string::npos || to == std::string::npos) return {};
    std::vector<int> gids;
    // 21 is the length of the opening data tag. std::stoi skips leading white space, so line
    // breaks between the numbers do no harm.
    std::istringstream in(tmx.substr(from + 21, to - from - 21));
    for (std::string item; std::getline(in, item, ',');) gids.push_back(std::stoi(item));
    return gids;
}

// Reads from the first element of that name; the space after it keeps "map" from matching a longer
// element name. The element and the attribute must both be present, since the positions are used
// without a check.
std::string attribute(const std::string& tmx, const std::string& element, const std::string& name) {
    const std::size_t e = tmx.find("<" + element + " ");
    const std::size_t a = tmx.find(name + "=\"", e) + name.size() + 2;
    return tmx.substr(a, tmx.find('"', a) - a);
}

class MapPicture : public VkchipFixture {
protected:
    MapPicture() {
        write_file(at("c_chip.c16"), vk_test::numbered_bank());
        write_file(at("colours.plt"), palette_text());
        write_file(at("map4.dat"), read_file(golden));
    }
    // Every argument is taken for a file name and turned into a scratch path. The command goes in
    // front only afterwards, so that it stays a bare word.
    int vkchip(std::vector<std::string> args) {
        for (std::string& a : args) a = at(a).string();
        args.insert(args.begin(), command);
        return run(args);
    }
    // Set by a test before it calls `vkchip`, and kept until the next change.
    std::string command;
};

// The golden map: plain cells (10), a ring of 24 with 13 inside, 13 at
// (0, 0), a two-cell character (chip 100 over 101) standing on (20, 20),
// a one-cell one (33) on (21, 20), a warp point on (15, 16).
int golden_cell(int a, int b) {
    // The order matters: characters cover the ground, and the inner 13s are tested before the
    // ring, whose range includes them. The ring lacks its corner (12, 12), which is plain. The
    // warp point has no case because it draws nothing.
    if (a == 20 && b == 20) return 101;
    if (a == 20 && b == 19) return 100;
    if (a == 21 && b == 20) return 33;
    if ((a == 10 || a == 11) && (b == 10 || b == 11)) return 13;
    if (a >= 9 && a <= 12 && b >= 9 && b <= 12 && !(a == 12 && b == 12)) return 24;
    return a == 0 && b == 0 ? 13 : 10;
}

TEST_F(MapPicture, MapDrawsEveryCellWithItsCharacters) {
    command = "map";
    ASSERT_EQ(vkchip({"map4.dat", "c_chip.c16", "colours.plt", "map4.png"}), 0) << errors;
    const Picture p = read_png(at("map4.png"));
    ASSERT_EQ(p.width, 800);
    ASSERT_EQ(p.height, 800);
    for (int b = 0; b < 50; ++b)
        for (int a = 0; a < 50; ++a) ASSERT_EQ(chip_in(p, 16 * a, 16 * b), golden_cell(a, b)) << a << ", " << b;

    // A number that is no chip draws a plain colour-0 cell, as the toolkit does.
    write_file(at("map4.dat"), "300 " + read_file(golden).substr(3));
    // The first item, the 13 of cell (0, 0), is now 300, above the highest chip number, 255. Both
    // halves of a plain colour-0 cell read as 0, hence the 0 expected below.
    ASSERT_EQ(vkchip({"map4.dat", "c_chip.c16", "colours.plt", "map4.png"}), 0) << errors;
    EXPECT_EQ(chip_in(read_png(at("map4.png")), 0, 0), 0);
}

// Drawn as Tiled draws it: the background colour, then each tile layer in
// order, the tileset's see-through colour left out.
TEST_F(MapPicture, TmxDrawnFromItsLayersAndTilesetIsThePicture) {
    command = "tmx";
    ASSERT_EQ(vkchip({"map4.dat", "c_chip.c16", "colours.plt", "map4.tmx"}), 0) << errors;
    command = "map";
    ASSERT_EQ(vkchip({"map4.dat", "c_chip.c16", "colours.plt", "map4.png"}), 0) << errors;
    const std::string tmx = read_file(at("map4.tmx"));
    EXPECT_EQ(std::system(("xmllint --noout " + at("map4.tmx").string()).c_str()), 0) << "well-formed XML";
    EXPECT_EQ(attribute(tmx, "image", "source"), "map4-chips.png");
    const Picture tiles = read_png(at("map4-chips.png"));
    ASSERT_EQ(tiles.width, 256);
    const std::string background = attribute(tmx, "map", "backgroundcolor");
    EXPECT_EQ(background, "#00ff00") << "colour 0 of the palette: 0, 15, 0";
    // The cells' tileset is opaque; the characters' sees through colour 0.
    const std::size_t figures = tmx.find("name=\"c_chip_figures\"");
    ASSERT_NE(figures, std::string::npos);
    EXPECT_EQ(tmx.substr(0, figures).find("trans="), std::string::npos) << "the cells' tileset";
    EXPECT_EQ(background, "#" + attribute(tmx.substr(figures), "image", "trans"));

    const std::vector<int> layers[] = {layer(tmx, "map"), layer(tmx, "feet"), layer(tmx, "heads")};
    for (const auto& l : layers) ASSERT_EQ(l.size(), 2500u);
    const Picture want = read_png(at("map4.png"));
    for (int b = 0; b < 50; ++b)
        for (int a = 0; a < 50; ++a)
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x) {
                    int colour = -1;  // the background, which no pixel may show
                    for (const auto& l : layers) {
                        const int gid = l[b * 50 + a];
                        if (gid == 0) continue;
                        const bool see_through = gid >= 257;
                        const int t = see_through ? gid - 257 : gid - 1, c = tiles.at(t % 16 * 16 + x, t / 16 * 16 + y);
                        if (c != 0 || !see_through) colour = c;
                    }
                    ASSERT_EQ(colour, want.at(16 * a + x, 16 * b + y)) << "cell " << a << ", " << b;
                }

    EXPECT_NE(tmx.find("name=\"" + utf8(u8"勇者") + "\" type=\"character\" x=\"320\" y=\"320\""), std::string::npos);
    EXPECT_NE(tmx.find("<property name=\"slot\" value=\"7\"/>"), std::string::npos);
    EXPECT_NE(tmx.find("name=\"" + utf8(u8"スライム") + "\" type=\"character\" x=\"336\" y=\"320\""),
              std::string::npos);
    EXPECT_NE(tmx.find("name=\"warp 0\" type=\"warp\" x=\"240\" y=\"256\""), std::string::npos);
    EXPECT_NE(tmx.find("<property name=\"entry\" value=\"0\"/>"), std::string::npos);
    EXPECT_NE(tmx.find("<property name=\"numbers\" value=\"15 16 1 40000 0\"/>"), std::string::npos);
    EXPECT_NE(tmx.find("<property name=\"map_cr\" value=\"0 0 0 0 0 7\"/>"), std::string::npos);
    EXPECT_NE(tmx.find("<property name=\"mono\" value=\"-5 0 0 0, 0 0 0 0"), std::string::npos);
    EXPECT_EQ(tmx.find("name=\"warp 1\""), std::string::npos) << "entries of five zeros are not in use";
}

TEST_F(MapPicture, RefusesWithNothingWritten) {
    write_file(at("cut.dat"), read_file(golden).substr(0, 3000));
    write_file(at("small.c16"), vk_test::chip_bank(100, [](int) { return [](int, int) { return 1; }; }));
    const struct {
        const char* command;
        std::vector<std::string> files;
        int status;
        const char* says;
    } cases[] = {
        {"map", {"cut.dat", "c_chip.c16", "colours.plt", "out.png"}, 1, "breaks off after 1000 of its 3866 items"},
        {"tmx", {"none.dat", "c_chip.c16", "colours.plt", "out.tmx"}, 1, "none.dat"},
        {"map", {"map4.dat", "small.c16", "colours.plt", "out.png"}, 1, "small.c16: 13400 bytes"},
        {"map", {"map4.dat", "c_chip.c16", "c_chip.c16", "out.png"}, 1, "c_chip.c16"},
        {"map", {"map4.dat", "c_chip.c16", "colours.plt", "c_chip.c16"}, 1, "is not a PNG file"},
        {"tmx", {"map4.dat", "c_chip.c16", "colours.plt", "map4.dat"}, 1, "is not a TMX map"},
        {"tmx", {"map4.dat", "c_chip.c16", "colours.plt"}, 2, "tmx takes 4 files"},
        {"tmx", {"map4.dat", "out.dat"}, 1, "map4.dat: is no TMX map"},
    };
    const std::string bank = read_file(at("c_chip.c16")), map = read_file(at("map4.dat"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        command = c.command;
        EXPECT_EQ(vkchip(c.files), c.status);
        EXPECT_NE(errors.find(c.says), std::string::npos) << errors;
        EXPECT_FALSE(fs::exists(at("out.png")) || fs::exists(at("out.tmx")) || fs::exists(at("out-chips.png")) ||
                     fs::exists(at("map4-chips.png")) || fs::exists(at("out.dat")));
        EXPECT_EQ(read_file(at("c_chip.c16")), bank);
        EXPECT_EQ(read_file(at("map4.dat")), map);
    }
}

// An output that is there and is no file, the tileset beside a TMX map
// too, is refused by what it is, at once: a FIFO is never opened.
TEST_F(MapPicture, AnOutputThatIsNoFileIsRefusedByWhatItIs) {
    ASSERT_EQ(mkfifo(at("fifo.png").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(at("fifo.tmx").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(at("t-chips.png").c_str(), 0600), 0);
    fs::create_directory(at("folder.png"));
    fs::create_symlink("/dev/null", at("device.tmx"));
    const struct {
        const char* command;
        const char* out;
        std::string says;
    } cases[] = {
        {"map", "fifo.png", "fifo.png is a FIFO, not a file"},
        {"map", "folder.png", "folder.png is a folder, not a file"},
        {"tmx", "fifo.tmx", "fifo.tmx is a FIFO, not a file"},
        {"tmx", "device.tmx", "device.tmx is a device, not a file"},
        {"tmx", "t.tmx", "t-chips.png is a FIFO, not a file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out);
        command = c.command;
        EXPECT_EQ(vkchip({"map4.dat", "c_chip.c16", "colours.plt", c.out}), 1);
        EXPECT_NE(errors.find(at(c.says).string()), std::string::npos) << errors;
        EXPECT_EQ(errors.find("Invalid argument"), std::string::npos) << errors;
    }
    EXPECT_FALSE(fs::exists(at("t.tmx")) || fs::exists(at("fifo-chips.png")) || fs::exists(at("device-chips.png")));
}

}  // namespace

namespace {

std::vector<std::string> file_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}
std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    return text;
}

// The golden map with what no layer shows: cells outside the bank (300 and
// -1), warp entry 3 off the map, slot 23 holding numbers with no one
// placed, and in slot 24 a name with the characters XML escapes.
std::string unusual_map() {
    std::vector<std::string> l = file_lines(read_file(golden));
    l[0].replace(0, 5, "300 -1");  // cells (0, 0) and (1, 0): "13 10" in the golden map
    l[137] = std::string(1, '\0') + " 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22";
    l[139] = "A&B<C>\"' 40 2 1 3 4 0 1 1 2 3 1 4 9 1 2 3 4 5 -1 -1 0 0";
    l[140] = "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 ";
    l[150] = "60 70 1 2 3";
    return joined(l);
}

class TmxBack : public MapPicture {
protected:
    // The map as vkchip tmx writes it.
    std::string out(const std::string& map_text) {
        write_file(at("in.dat"), map_text);
        command = "tmx";
        EXPECT_EQ(vkchip({"in.dat", "c_chip.c16", "colours.plt", "in.tmx"}), 0) << errors;
        return read_file(at("in.tmx"));
    }
    // The TMX text read back into `target`.
    int back(const std::string& tmx_text, const std::string& target = "back.dat") {
        write_file(at("edited.tmx"), tmx_text);
        command = "tmx";
        return vkchip({"edited.tmx", target});
    }
};

}  // namespace

TEST_F(TmxBack, OurExportReadsBackToTheSameBytesAlsoAfterTiledWroteIt) {
    for (const std::string& map : {read_file(golden), unusual_map()}) {
        const std::string tmx = out(map);
        ASSERT_EQ(back(tmx), 0) << errors;
        EXPECT_TRUE(vk_test::same_bytes(read_file(at("back.dat")), map));

        // Tiled's own command line reads it and writes it anew.
        const std::string tiled = "cd '" + scratch.path().string() +
                                  "' && QT_QPA_PLATFORM=offscreen tiled --export-map tmx edited.tmx tiled.tmx "
                                  ">tiled.log 2>&1";
        ASSERT_EQ(std::system(tiled.c_str()), 0) << "Tiled (make test installs it): " << read_file(at("tiled.log"));
        const std::string by_tiled = read_file(at("tiled.tmx"));
        EXPECT_NE(by_tiled.find("tiledversion="), std::string::npos) << "written by Tiled, not copied";
        ASSERT_EQ(back(by_tiled, "tiled.dat"), 0) << errors;
        EXPECT_TRUE(vk_test::same_bytes(read_file(at("tiled.dat")), map));
    }
}

TEST_F(TmxBack, AMapPaintedInTiledComesBackWithItsChanges) {
    std::string tmx = out(read_file(golden));
    // Cell (0, 0) painted with chip 50 (tile 50 % 16 * 16 + 50 / 16 = 35,
    // gid 36), the hero moved from (20, 20) to (22, 21) off the grid's
    // snap, the warp point from (15, 16) to (3, 4).
    const std::size_t cells = tmx.find("<data encoding=\"csv\">\n") + 22;
    tmx.replace(cells, tmx.find(',', cells) - cells, "36");
    const std::string hero = "type=\"character\" x=\"320\" y=\"320\"", warp = "type=\"warp\" x=\"240\" y=\"256\"";
    ASSERT_NE(tmx.find(hero), std::string::npos);
    ASSERT_NE(tmx.find(warp), std::string::npos);
    tmx.replace(tmx.find(hero), hero.size(), "type=\"character\" x=\"352.4\" y=\"335\"");
    tmx.replace(tmx.find(warp), warp.size(), "type=\"warp\" x=\"48\" y=\"64\"");
    ASSERT_EQ(back(tmx), 0) << errors;

    std::vector<std::string> want = file_lines(read_file(golden));
    want[0].replace(0, 2, "50");
    ASSERT_TRUE(want[105].find(" 100 2 1 20 20 ") != std::string::npos) << want[105];
    want[105].replace(want[105].find(" 100 2 1 20 20 "), 15, " 100 2 1 22 21 ");
    want[147] = "3 4 1 -25536 0";
    EXPECT_TRUE(vk_test::same_bytes(read_file(at("back.dat")), joined(want)));
}

// What it cannot place is refused with its name and place, nothing written.
TEST_F(TmxBack, RefusesWhatItCannotPlaceAndWritesNothing) {
    const std::string tmx = out(read_file(golden));
    auto changed = [&](const std::string& from, const std::string& to) {
        std::string t = tmx;
        const std::size_t at = t.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? t : t.replace(at, from.size(), to);
    };
    const std::size_t cells = tmx.find("<data encoding=\"csv\">\n") + 22;
    std::string outside = tmx;
    outside.replace(cells + tmx.substr(cells).find('\n') + 1 + 4 * 0, 3, "600");  // cell (0, 1)
    const struct {
        std::string text;
        const char* says;
    } cases[] = {
        {changed("name=\"c_chip\"", "name=\"forest\""), "the tileset \"forest\""},
        {outside, "the cell (0, 1) of the layer map holds tile 600"},
        {changed("type=\"warp\"", "type=\"chest\""), "object \"warp 0\" of the layer warps at (15, 16) is no warp"},
        {changed("</map>", "<imagelayer id=\"9\" name=\"sky\"/>\n</map>"), "the imagelayer \"sky\""},
        {changed("width=\"50\" height=\"50\" tilewidth", "width=\"40\" height=\"50\" tilewidth"), "40 x 50 tiles"},
        {changed("<property name=\"slot\" value=\"7\"/>", "<property name=\"slot\" value=\"5\"/>"),
         "slot 5 holds another character"},
        {"<?xml version=\"1.0\"?>\n<map ", "is no XML"},
    };
    write_file(at("kept.dat"), read_file(golden));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        EXPECT_EQ(back(c.text), 1);
        EXPECT_NE(errors.find(c.says), std::string::npos) << errors;
        EXPECT_NE(errors.find("nothing written"), std::string::npos) << errors;
        EXPECT_FALSE(fs::exists(at("back.dat")));
        EXPECT_EQ(back(c.text, "kept.dat"), 1);
        EXPECT_EQ(read_file(at("kept.dat")), read_file(golden));
    }
    // A target that is some other file is not replaced by a map.
    write_file(at("notes.txt"), "my notes\n");
    EXPECT_EQ(back(tmx, "notes.txt"), 1);
    EXPECT_NE(errors.find("is not a map file"), std::string::npos) << errors;
    EXPECT_EQ(read_file(at("notes.txt")), "my notes\n");
}
