// Writes the CP932 tables of table.h from this machine's iconv: every
// one-byte and two-byte code to Unicode, and every code point back.
#include <iconv.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/display/glyphs/table.h"

namespace {

// The one code point `in` converts to, or none.
uint32_t to_unicode(iconv_t cd, const std::string& in) {
    // Null buffers return the descriptor to its initial state, so nothing left by an earlier
    // failed conversion affects this one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char out[16];
    char* ip = const_cast<char*>(in.data());
    char* op = out;
    std::size_t il = in.size(), ol = sizeof out;
    // A lead byte on its own fails here as incomplete input, and two code points would fill 8
    // bytes: both give 0xFFFF, the `none` of table.h.
    if (iconv(cd, &ip, &il, &op, &ol) == static_cast<std::size_t>(-1) || il != 0 || op - out != 4) return 0xFFFF;
    const auto* u = reinterpret_cast<const unsigned char*>(out);
    // The low byte comes first: 42 30 00 00 gives 0x3042. The top byte is widened before its
    // shift, which could overflow an int.
    return u[0] | u[1] << 8 | u[2] << 16 | static_cast<uint32_t>(u[3]) << 24;
}

// The code `cp` converts to, -1 when it does not convert, -2 when it
// converts to nothing (iconv drops the tag characters so).
int from_unicode(iconv_t cd, uint32_t cp) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char in[4] = {static_cast<char>(cp), static_cast<char>(cp >> 8), static_cast<char>(cp >> 16),
                  static_cast<char>(cp >> 24)};
    char out[8];
    char* ip = in;
    char* op = out;
    std::size_t il = 4, ol = sizeof out;
    if (iconv(cd, &ip, &il, &op, &ol) == static_cast<std::size_t>(-1) || il != 0) return -1;
    const auto* o = reinterpret_cast<const unsigned char*>(out);
    // Reached only once iconv has succeeded, so a code point it refuses stays -1 and is not taken
    // for a dropped one.
    if (op == out) return -2;
    if (op - out == 1) return o[0];
    if (op - out == 2) return o[0] << 8 | o[1];
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: cp932gen OUT.cpp\n");
        return 2;
    }
    iconv_t in = iconv_open("UTF-32LE", "CP932"), out = iconv_open("CP932", "UTF-32LE");
    // NOLINTNEXTLINE(performance-no-int-to-ptr): (iconv_t)-1 is how iconv_open fails
    if (in == reinterpret_cast<iconv_t>(-1) || out == reinterpret_cast<iconv_t>(-1)) {
        std::fprintf(stderr, "cp932gen: iconv has no CP932\n");
        return 1;
    }
    FILE* f = std::fopen(argv[1], "w");
    if (!f) {
        std::perror(argv[1]);
        return 1;
    }
    // The output must include table.h: its extern declarations give these const tables external
    // linkage, which a const at namespace scope otherwise lacks.
    std::fprintf(f,
                 "// Made by cp932gen from this machine's iconv.\n#include \"platform/web/cp932/table.h\"\n\n"
                 "namespace vk::cp932 {\n\nconst uint16_t single_table[256] = {");
    for (int b = 0; b < 256; ++b)
        std::fprintf(f, "%s%u,", b % 16 ? "" : "\n",
                     static_cast<unsigned>(to_unicode(in, std::string(1, static_cast<char>(b)))));
    std::fprintf(f, "};\n\nconst uint16_t pair_table[glyphs::full_count] = {");
    for (int slot = 0; slot < vk::glyphs::full_count; ++slot) {
        const int l = slot / vk::glyphs::trail_count, t = slot % vk::glyphs::trail_count + 0x40;
        // Lead bytes run from 0x81 to 0x9F and go on at 0xE0: l = 30 gives 0x9F, l = 31 gives
        // 0xE0.
        const int lead = l < 31 ? 0x81 + l : 0xE0 + l - 31;
        const std::string pair{static_cast<char>(lead), static_cast<char>(t)};
        std::fprintf(f, "%s%u,", slot % 16 ? "" : "\n", static_cast<unsigned>(to_unicode(in, pair)));
    }
    std::fprintf(f, "};\n\nconst Reverse reverse_table[] = {");
    std::size_t n = 0;
    std::vector<std::pair<uint32_t, uint32_t>> dropped;  // ranges that convert to nothing
    // Going upwards leaves reverse_table sorted by code point and lets a dropped range grow at its
    // end.
    for (uint32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;
        const int code = from_unicode(out, cp);
        if (code == -2) {
            // A direct neighbour extends the last range: 5, 6 and 9 would give {5, 6} and {9, 9}.
            if (!dropped.empty() && dropped.back().second + 1 == cp) dropped.back().second = cp;
            else dropped.emplace_back(cp, cp);
        }
        if (code < 0) continue;
        // Dropped code points have been passed over by now, as their ranges hold 32 bits; a
        // Reverse entry holds 16, and 0xFFFF is `none`.
        if (cp > 0xFFFE) {
            std::fprintf(stderr, "cp932gen: U+%X beyond the table's 16 bits\n", cp);
            return 1;
        }
        std::fprintf(f, "%s{%u, %d},", n++ % 8 ? "" : "\n", cp, code);
    }
    std::fprintf(f, "};\nconst std::size_t reverse_count = %zu;\n\nconst Dropped dropped_table[] = {", n);
    for (const auto& [first, last] : dropped) std::fprintf(f, "\n{0x%X, 0x%X},", first, last);
    std::fprintf(f, "};\nconst std::size_t dropped_count = %zu;\n\n}  // namespace vk::cp932\n", dropped.size());
    iconv_close(in);
    iconv_close(out);
    // Buffered text may be written only at the close, so its failure fails the run.
    return std::fclose(f) == 0 ? 0 : 1;
}
