// Build-time generator of the glyph table: reads Unifont's hex file and the
// Shinonome 16-dot PCF font, and writes the C++ source of table.h's arrays
// for every one-byte and two-byte Shift-JIS code.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/sjis.h"
#include "table.h"

namespace {

using Bitmap = std::vector<uint8_t>;  // 16 rows of 1 or 2 bytes

// "XXXX:" then 32 hex digits (8 wide) or 64 (16 wide).
std::map<uint32_t, Bitmap> read_hex(const char* path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error(std::string("cannot read ") + path);
    std::map<uint32_t, Bitmap> font;
    std::string line;
    // A line without a colon, or with a digit count other than 32 or 64, is skipped, so the
    // bitmaps in the map hold either 16 or 32 bytes and nothing else.
    while (std::getline(in, line)) {
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        const std::string digits = line.substr(colon + 1);
        if (digits.size() != 32 && digits.size() != 64) continue;
        Bitmap b;
        for (std::size_t i = 0; i < digits.size(); i += 2)
            b.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
        font[static_cast<uint32_t>(std::stoul(line.substr(0, colon), nullptr, 16))] = b;
    }
    return font;
}

// JIS X 0208 row and cell of a two-byte Shift-JIS code, as one number
// (0x2121...0x7E7E), or 0 outside that set.
uint16_t jis_of_sjis(uint16_t code) {
    const int s1 = code >> 8, s2 = code & 0xFF;
    // Each lead byte covers two JIS rows, the second chosen by a trail of 0x9F or more. 0x8140
    // gives 0x2121; 0x889F starts at row 0x2F, steps to 0x30 and gives 0x3021.
    int row = s1 <= 0x9F ? (s1 - 0x81) * 2 + 0x21 : (s1 - 0xE0) * 2 + 0x5F;
    int cell;
    if (s2 >= 0x9F) {
        ++row;
        cell = s2 - 0x7E;
    } else {
        // Trail 0x7F is left out of the code, so the trails above it subtract one more: 0x7E gives
        // cell 0x5F and 0x80 gives 0x60.
        cell = s2 < 0x7F ? s2 - 0x1F : s2 - 0x20;
    }
    // Leads from 0xF0 up land on row 0x7F or beyond, outside the set, and give 0.
    if (row > 0x7E || cell < 0x21 || cell > 0x7E) return 0;
    return static_cast<uint16_t>(row << 8 | cell);
}

// Owns the FreeType library and the opened face, and redraws the font's glyphs as 32-byte bitmaps
// laid out like Unifont's wide ones.
class Shinonome {
public:
    explicit Shinonome(const char* path) {
        if (FT_Init_FreeType(&lib_) || FT_New_Face(lib_, path, 0, &face_))
            throw std::runtime_error(std::string("FreeType cannot open ") + path);
        // Its one charmap is indexed by JIS code.
        if (face_->num_charmaps < 1 || FT_Set_Charmap(face_, face_->charmaps[0]) ||
            (face_->num_fixed_sizes > 0 && FT_Select_Size(face_, 0)))
            throw std::runtime_error(std::string("no usable charmap or size in ") + path);
        // FreeType gives the ascender in 64ths of a pixel; the shift leaves whole pixels, the
        // distance from the top of the cell to the baseline.
        ascent_ = static_cast<int>(face_->size->metrics.ascender >> 6);
    }
    // The face belongs to the library, so it is released first.
    ~Shinonome() {
        FT_Done_Face(face_);
        FT_Done_FreeType(lib_);
    }

    // Returns false when the font has no such glyph or cannot render it in one bit a pixel. Each
    // of these returns comes before `out` is touched, so the caller's bitmap stays empty for the
    // next choice.
    bool glyph(uint16_t jis, Bitmap& out) {
        const FT_UInt index = FT_Get_Char_Index(face_, jis);
        if (index == 0 || FT_Load_Glyph(face_, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO)) return false;
        const FT_GlyphSlot g = face_->glyph;
        if (g->bitmap.pixel_mode != FT_PIXEL_MODE_MONO) return false;
        out.assign(32, 0);
        for (unsigned y = 0; y < g->bitmap.rows; ++y) {
            // The bitmap covers only the glyph's own box, so it is placed by its offsets from the
            // baseline and the left edge. With an ascent of 14 and a bitmap_top of 12, its first
            // line falls on row 2. Dots outside the 16x16 cell are dropped.
            const int row = ascent_ - g->bitmap_top + static_cast<int>(y);
            if (row < 0 || row >= 16) continue;
            for (unsigned x = 0; x < g->bitmap.width; ++x) {
                const int col = g->bitmap_left + static_cast<int>(x);
                if (col < 0 || col >= 16) continue;
                if (g->bitmap.buffer[y * static_cast<unsigned>(g->bitmap.pitch) + x / 8] & (0x80 >> (x % 8)))
                    out[static_cast<std::size_t>(row * 2 + col / 8)] |= static_cast<uint8_t>(0x80 >> (col % 8));
            }
        }
        return true;
    }

private:
    FT_Library lib_ = nullptr;
    FT_Face face_ = nullptr;
    int ascent_ = 0;
};

// An 8-wide glyph in the middle of a 16-wide cell: the last resort for a
// two-byte character that no 16-dot font has.
Bitmap centred(const Bitmap& half) {
    Bitmap out(32, 0);
    for (int y = 0; y < 16; ++y) {
        // Shifting by four leaves four blank columns on each side: a row of 0xFF becomes 0x0FF0,
        // written as 0x0F and 0xF0.
        const unsigned v = static_cast<unsigned>(half[static_cast<std::size_t>(y)]) << 4;
        out[static_cast<std::size_t>(y * 2)] = static_cast<uint8_t>(v >> 8);
        out[static_cast<std::size_t>(y * 2 + 1)] = static_cast<uint8_t>(v);
    }
    return out;
}

// An empty bitmap is written as a row of zeros rather than left out, because the position in the
// array is the code or slot itself.
void write_array(FILE* f, const char* decl, const std::vector<Bitmap>& rows, std::size_t width) {
    std::fprintf(f, "%s = {\n", decl);
    for (const Bitmap& b : rows) {
        std::fputs("{", f);
        for (std::size_t i = 0; i < width; ++i) std::fprintf(f, "%u,", i < b.size() ? b[i] : 0u);
        std::fputs("},\n", f);
    }
    std::fputs("};\n", f);
}

// Packs eight flags a byte, lowest bit first, the order in which present() in glyphs.cpp reads
// them: flag 10 is bit 2 of byte 1, value 4.
void write_bits(FILE* f, const char* decl, const std::vector<bool>& bits) {
    std::fprintf(f, "%s = {", decl);
    for (std::size_t i = 0; i < bits.size(); i += 8) {
        unsigned v = 0;
        for (std::size_t j = 0; j < 8 && i + j < bits.size(); ++j) v |= bits[i + j] ? 1u << j : 0u;
        std::fprintf(f, "%u,", v);
    }
    std::fputs("};\n", f);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: glyphgen UNIFONT_JP.HEX SHNMK16.PCF.GZ OUTPUT.cpp\n");
        return 2;
    }
    try {
        const auto unifont = read_hex(argv[1]);
        Shinonome shinonome(argv[2]);

        std::vector<Bitmap> half(256);
        std::vector<bool> half_present(256);
        for (int code = 0x20; code < 0x100; ++code) {
            // A lead byte is no character by itself, so it gets no one-byte glyph.
            if (code == 0x7F || vk::sjis::is_lead(static_cast<uint8_t>(code))) continue;
            const auto it = unifont.find(vk::sjis::to_unicode(static_cast<uint16_t>(code)));
            if (it == unifont.end() || it->second.size() != 16) continue;
            half[static_cast<std::size_t>(code)] = it->second;
            half_present[static_cast<std::size_t>(code)] = true;
        }

        std::vector<Bitmap> full(vk::glyphs::full_count);
        std::vector<bool> full_present(vk::glyphs::full_count);
        int from_unifont = 0, from_shinonome = 0, widened = 0, missing = 0;
        for (int lead = 0x81; lead <= 0xFC; ++lead) {
            for (int trail = 0x40; trail <= 0xFC; ++trail) {
                const auto code = static_cast<uint16_t>(lead << 8 | trail);
                const int slot = vk::glyphs::full_slot(code);
                // The loops also run over leads 0xA0 to 0xDF, for which full_slot gives -1.
                if (slot < 0 || trail == 0x7F) continue;
                const uint32_t u = vk::sjis::to_unicode(code);
                if (u == 0) continue;  // no character at this code
                Bitmap b;
                // The order is the preference: a 16-wide Unifont glyph, then Shinonome's, then the
                // 8-wide Unifont glyph centred.
                const auto it = unifont.find(u);
                if (it != unifont.end() && it->second.size() == 32) {
                    b = it->second;
                    ++from_unifont;
                } else if (const uint16_t jis = jis_of_sjis(code); jis && shinonome.glyph(jis, b)) {
                    ++from_shinonome;
                } else if (it != unifont.end()) {
                    // The 32-byte case was taken above, so this bitmap has the 16 bytes that
                    // centred() reads.
                    b = centred(it->second);
                    ++widened;
                } else {
                    // Not an error: the code is only counted, and its presence bit stays clear.
                    ++missing;
                    continue;
                }
                full[static_cast<std::size_t>(slot)] = b;
                full_present[static_cast<std::size_t>(slot)] = true;
            }
        }

        // Opened only after both fonts are read and every glyph is chosen, so a failure there
        // leaves an existing output file as it was.
        FILE* f = std::fopen(argv[3], "w");
        if (!f) throw std::runtime_error(std::string("cannot write ") + argv[3]);
        // The generated source must include table.h: its extern declarations give these const
        // arrays external linkage, without which glyphs.cpp could not link to them.
        std::fputs(
            "// Generated by glyphgen from unifont_jp.hex and shnmk16.pcf.gz.\n#include \"table.h\"\n"
            "namespace vk::glyphs {\n",
            f);
        write_array(f, "const uint8_t half_rows[256][16]", half, 16);
        write_bits(f, "const uint8_t half_present[256 / 8]", half_present);
        write_array(f, "const uint8_t full_rows[full_count][32]", full, 32);
        write_bits(f, "const uint8_t full_present[(full_count + 7) / 8]", full_present);
        std::fputs("}  // namespace vk::glyphs\n", f);
        // Closing flushes what is still buffered, so a full disk may show up only here.
        if (std::fclose(f) != 0) throw std::runtime_error(std::string("cannot write ") + argv[3]);
        std::printf("glyphs: %d two-byte from Unifont, %d from Shinonome, %d widened, %d without a glyph\n",
                    from_unifont, from_shinonome, widened, missing);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "glyphgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
