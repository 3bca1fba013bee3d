// The glyph table and the frame's text layer.
#include "platform/display/glyphs/glyphs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/console.h"
#include "platform/display/frame.h"
#include "platform/harness/harness.h"
#include "platform/sjis.h"
#include "tests/support/cp932.h"

namespace vk {
namespace {

// Copies a glyph's bitmap so that two can be compared by value: width / 8 bytes a line, 16 in all
// for an 8-dot glyph and 32 for a 16-dot one. A code without a glyph gives an empty vector.
std::vector<uint8_t> rows_of(const glyphs::Glyph& g) {
    return g.rows ? std::vector<uint8_t>(g.rows, g.rows + g.width / 8 * glyphs::height) : std::vector<uint8_t>{};
}

// Unifont's own bitmap of one code point, read straight from the hex file.
std::vector<uint8_t> unifont(uint32_t code_point) {
    // The file is opened and scanned from its start on each call, which is bearable only because
    // few code points are asked for.
    std::ifstream in(UNIFONT_HEX);
    char key[16];
    // The colon belongs to the key, so it matches a whole code point and not the beginning of a
    // longer one; 0x41 becomes "0041:".
    std::snprintf(key, sizeof key, "%04X:", code_point);
    for (std::string line; std::getline(in, line);) {
        if (!line.starts_with(key)) continue;
        std::vector<uint8_t> b;
        // Two hex digits make one byte. The bound i + 1 keeps an odd character at the line's end
        // from being read as half a pair.
        for (std::size_t i = std::strlen(key); i + 1 < line.size(); i += 2)
            b.push_back(static_cast<uint8_t>(std::stoi(line.substr(i, 2), nullptr, 16)));
        return b;
    }
    return {};
}

TEST(Glyphs, SampleOfCodesIsUnifontsJapaneseGlyph) {
    // Each code with its code point as code page 932 maps it, written out
    // rather than asked of the conversion the glyph table is made with.
    struct Sample {
        // A single byte as it is, or a two-byte code with its lead byte high: 0x82A0 is the bytes
        // 82 A0.
        uint16_t code;
        uint32_t unicode;
    };
    // A, ~, the first kana, the last one
    for (const Sample s : {Sample{0x41, 0x41}, {0x7E, 0x7E}, {0xB1, 0xFF71}, {0xDF, 0xFF9F}}) {
        const auto g = glyphs::half(static_cast<uint8_t>(s.code));
        EXPECT_EQ(g.width, 8);
        EXPECT_EQ(rows_of(g), unifont(s.unicode)) << std::hex << s.code;
    }
    // 、 あ ア 亜 漢 the first and the last kanji of the second level, ①
    for (const Sample s : {Sample{0x8141, 0x3001},
                           {0x82A0, 0x3042},
                           {0x8341, 0x30A2},
                           {0x889F, 0x4E9C},
                           {0x8ABF, 0x6F22},
                           {0x989F, 0x5F0C},
                           {0xEAA4, 0x7199},
                           {0x8740, 0x2460}}) {
        const auto g = glyphs::full(s.code);
        EXPECT_EQ(g.width, 16);
        // Checked before the bitmaps are compared, since a missing glyph and a missing line in the
        // file would both be empty, and so equal.
        ASSERT_EQ(rows_of(g).size(), 32u) << std::hex << s.code;
        EXPECT_EQ(rows_of(g), unifont(s.unicode)) << std::hex << s.code;
    }
}

TEST(Glyphs, SymbolsThatUnifontHasHalfWideAreSixteenDotsWide) {
    // □ ▲ → × α а ─ ∥: Unifont draws them in 8 dots; they come from Shinonome.
    for (uint16_t code : {0x81A0, 0x81A3, 0x81A8, 0x817E, 0x83BF, 0x8470, 0x849F, 0x8161}) {
        const auto rows = rows_of(glyphs::full(code));
        ASSERT_EQ(rows.size(), 32u) << std::hex << code;
        // All sixteen lines are ORed together for each half, so a half stays zero only if no line
        // has a dot in it.
        unsigned left = 0, right = 0;
        for (int y = 0; y < 16; ++y) {
            left |= rows[static_cast<std::size_t>(2 * y)];
            right |= rows[static_cast<std::size_t>(2 * y + 1)];
        }
        EXPECT_TRUE(left && right) << std::hex << code << ": not spread over both cells";
    }
    // The chip editor's grid cursor is a closed square outline.
    const auto box = rows_of(glyphs::full(0x81A0));
    std::vector<int> lit_rows;
    for (int y = 0; y < 16; ++y)
        if (box[static_cast<std::size_t>(2 * y)] | box[static_cast<std::size_t>(2 * y + 1)]) lit_rows.push_back(y);
    // The calls of front() and back() below need a line that is lit, and the middle one has to lie
    // clear of both edges.
    ASSERT_GE(lit_rows.size(), 10u);
    // One line as a 16-bit number, its leftmost dot in bit 15.
    auto bits = [&](int y) {
        return box[static_cast<std::size_t>(2 * y)] << 8 | box[static_cast<std::size_t>(2 * y + 1)];
    };
    const int top = bits(lit_rows.front()), middle = bits((lit_rows.front() + lit_rows.back()) / 2);
    EXPECT_EQ(bits(lit_rows.back()), top);
    EXPECT_EQ(__builtin_popcount(static_cast<unsigned>(middle)), 2) << "the sides only";
    // A side standing outside the top edge would leave a bit here that the top lacks.
    EXPECT_EQ(middle & ~top, 0) << "the sides under the top's ends";
}

TEST(Glyphs, EveryCharacterOfShiftJisHasOne) {
    for (int b = 0x20; b <= 0xDF; ++b) {
        // What remains is 0x20 to 0x7E and 0xA1 to 0xDF, the bytes that are characters by
        // themselves.
        if (b == 0x7F || (b >= 0x80 && b <= 0xA0)) continue;
        EXPECT_TRUE(glyphs::half(static_cast<uint8_t>(b)).rows) << std::hex << b;
    }
    int checked = 0;
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (!vk_test::cp932::lead(static_cast<uint8_t>(lead))) continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            const auto code = static_cast<uint16_t>(lead << 8 | trail);
            const uint32_t u = sjis::to_unicode(code);
            if (u == 0 || (u >= 0xE000 && u <= 0xF8FF)) continue;  // no character, or the user-defined area
            EXPECT_TRUE(glyphs::full(code).rows) << std::hex << code;
            ++checked;
        }
    }
    // Guards the loops themselves: if the lead test or the conversion turned everything away, no
    // glyph would have been checked and the test would still pass.
    EXPECT_GT(checked, 7000);
    EXPECT_FALSE(glyphs::full(0x8140 - 1).rows);  // a single byte's slot is no two-byte code
}

// The string literals of the suite's code, as the programs print them.
std::vector<std::string> literals(const std::filesystem::path& file) {
    std::ifstream in(file);
    const std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> out;
    // A small scanner: comments and character constants are stepped over first, so that a quote
    // mark inside one, as in '"', does not open a string.
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s.compare(i, 2, "//") == 0) {
            i = s.find('\n', i);
            if (i == std::string::npos) break;
        } else if (s[i] == '\'') {
            // The search starts past the constant's first character, or past the backslash and the
            // character after it, so '\'' ends at its third quote and not at its second.
            i = s.find('\'', i + (s[i + 1] == '\\' ? 3 : 2));
            if (i == std::string::npos) break;
        } else if (s[i] == '"') {
            std::string lit;
            for (++i; i < s.size() && s[i] != '"'; ++i) {
                // An escape is kept as its two characters, not decoded; taking both at once keeps
                // an escaped quote from ending the literal.
                if (s[i] == '\\') lit += s[i++];
                lit += s[i];
            }
            out.push_back(lit);
        }
    }
    return out;
}

TEST(Glyphs, NoMissingGlyphForAnyTextOfTheSuite) {
    int two_byte = 0;
    for (const char* folder : {"vesk", "vk_menu", "vk_chp", "itemtab", "chartab", "rpgkit", "platform"}) {
        const std::filesystem::path dir = std::filesystem::path(VK_SOURCE_DIR) / folder;
        // A folder that is absent is passed over; the count at the end fails the test if nothing
        // two-byte was found at all.
        if (!std::filesystem::exists(dir)) continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
            const auto ext = entry.path().extension();
            if (ext != ".cpp" && ext != ".h") continue;
            for (const std::string& lit : literals(entry.path())) {
                const std::string s = sjis::from_utf8(lit);
                for (std::size_t i = 0; i < s.size(); ++i) {
                    const auto b = static_cast<uint8_t>(s[i]);
                    if (vk_test::cp932::lead(b) && i + 1 < s.size()) {
                        // Taking the trail byte here moves the loop past it. Otherwise ア, 83 41,
                        // would have its second byte checked again as the letter A.
                        const auto code = static_cast<uint16_t>(b << 8 | static_cast<uint8_t>(s[++i]));
                        EXPECT_TRUE(glyphs::full(code).rows) << entry.path() << ": \"" << lit << "\"";
                        ++two_byte;
                    } else if (b >= 0x20) {
                        EXPECT_TRUE(glyphs::half(b).rows) << entry.path() << ": \"" << lit << "\"";
                    }
                }
            }
        }
    }
    EXPECT_GT(two_byte, 0) << "no Japanese text found under " << VK_SOURCE_DIR;
}

// --- the frame ---------------------------------------------------------------

constexpr uint32_t white = 0xFFFFFFFF;
constexpr uint32_t blue = 0xFF0000FF;  // colour 1 of the power-on palette

// Tests print through the console calls, then compose, then look at dots. The frame is a snapshot:
// anything printed later shows only after another compose, and before the first one its dots are
// zero, neither white nor blue.
class Frame : public ::testing::Test {
protected:
    void SetUp() override {
        Device& d = screen.device();
        d.graphics_on = 1;
        // Every dot of the page gets colour 1, so a dot the text leaves unlit must come out blue.
        std::memset(d.page[0], 1, sizeof d.page[0]);
    }
    uint32_t at(int x, int y) const { return frame[static_cast<std::size_t>(y * screen_width + x)]; }
    void compose(bool cursor_on) { compose_frame(screen.device(), frame.data(), cursor_on); }
    // Cell (col, row), 1-based, holds `rows` (8 or 16 wide) over blue.
    void expect_cell(int col, int row, const glyphs::Glyph& g, const char* what) {
        const int bytes = g.width / 8;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < g.width; ++x) {
                const bool lit = g.rows[y * bytes + x / 8] & (0x80 >> (x % 8));
                ASSERT_EQ(at((col - 1) * 8 + x, (row - 1) * 16 + y), lit ? white : blue)
                    << what << " at dot " << x << "," << y;
            }
    }
    TestScreen screen;
    std::vector<uint32_t> frame = std::vector<uint32_t>(screen_width * screen_height);
};

TEST_F(Frame, TwoByteCharacterSpansTwoCellsOverTheGraphics) {
    // The first character fills columns 3 and 4, so the A is expected at 5.
    gotoxy(3, 2);
    printf("あA");
    compose(false);
    expect_cell(3, 2, glyphs::full(0x82A0), "あ");
    expect_cell(5, 2, glyphs::half('A'), "A");
    expect_cell(1, 1, glyphs::half(' '), "a blank cell");
}

TEST_F(Frame, CursorShowsItsCellInInverseWhileShownAndOn) {
    gotoxy(10, 5);
    printf("X");
    // Printing moved the cursor on to column 11; it has to go back to stand on the X.
    gotoxy(10, 5);
    compose(true);
    uint8_t inverse[16];
    // The complement is an int, so the cast keeps its low eight bits: 0x18 becomes 0xE7.
    for (int y = 0; y < 16; ++y) inverse[y] = static_cast<uint8_t>(~glyphs::half('X').rows[y]);
    expect_cell(10, 5, {inverse, 8}, "cursor on X");
    compose(false);
    expect_cell(10, 5, glyphs::half('X'), "cursor in its off phase");
    // The phase passed next is on, so only the hidden state can keep the cell plain.
    textcursor(0);
    compose(true);
    expect_cell(10, 5, glyphs::half('X'), "hidden cursor");
}

}  // namespace
}  // namespace vk
