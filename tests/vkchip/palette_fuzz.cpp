// Any text as a palette file and as a GIMP palette. The suite's reader
// reads the 48 numbers that formatted input (sscanf's %d) reads, and takes
// them exactly when each is an intensity 0-15; what follows them changes
// nothing. A GIMP palette reads the same after a byte-order mark and with
// CR LF line ends. Whatever either accepts is 16 intensities 0-15 and is
// written in its format so that it reads back the same.
#include <cstdio>
#include <string>
#include <string_view>

#include "tests/support/fuzz.h"
#include "tools/vkchip/chips.h"
#include "tools/vkchip/palette.h"

namespace {

using namespace vkchip;
using vk_fuzz::check;

template <class Read>
bool reads(Read read, std::string_view text, Palette& out) {
    try {
        out = read(text);
        return true;
    } catch (const Error&) {
        return false;
    }
}

bool in_range(const Palette& p) {
    for (const Rgb& c : p)
        for (int v : {c.r, c.g, c.b})
            if (v < 0 || v > 15) return false;
    return true;
}

// The first 48 numbers as sscanf's %d reads them one after another, up to
// the first NUL as a C string ends; false when there are fewer, or one is
// outside 0-15.
bool scanned(const std::string& text, Palette& out) {
    const char* p = text.c_str();
    int v[48];
    for (int& n : v) {
        int used = 0;
        long long big = 0;  // glibc holds a number too large for it at the largest, out of range too
        if (std::sscanf(p, "%lld%n", &big, &used) != 1 || big < 0 || big > 15) return false;
        n = static_cast<int>(big);
        p += used;
    }
    for (int i = 0; i < 16; ++i) out[i] = {v[3 * i], v[3 * i + 1], v[3 * i + 2]};
    return true;
}

std::string with_crlf(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    Palette p{}, model{}, again{};
    const bool read = reads(read_palette_text, text, p);
    check(read == scanned(text, model), "the palette file reader takes what formatted input reads");
    if (read) {
        check(p == model, "the palette file reader reads the numbers formatted input reads");
        check(in_range(p), "a palette file's intensities are 0-15");
        check(reads(read_palette_text, palette_text(p), again) && again == p, "a palette file written reads back");
        check(reads(read_palette_text, text + "\n99 x -1", again) && again == p, "what follows 48 numbers is ignored");
    }

    Palette g{};
    const bool gimp = reads(read_gpl, text, g);
    if (gimp) {
        check(in_range(g), "a GIMP palette's colours become intensities 0-15");
        check(is_gpl(text), "a GIMP palette is known for one");
        check(reads(read_gpl, gpl_text(g, "fuzz"), again) && again == g, "a GIMP palette written reads back");
        if (!text.starts_with("\xEF\xBB\xBF"))
            check(reads(read_gpl, "\xEF\xBB\xBF" + text, again) && again == g, "a byte-order mark changes nothing");
        if (text.find('\r') == std::string::npos)
            check(reads(read_gpl, with_crlf(text), again) && again == g, "CR LF line ends change nothing");
    }
    return 0;
}
