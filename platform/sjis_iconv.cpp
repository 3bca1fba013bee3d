// The conversions between Shift-JIS and Unicode on the desktop: the C
// library's iconv, whose CP932 holds the Windows extensions our files use.
#include <iconv.h>

#include <stdexcept>

#include "sjis.h"

namespace vk::sjis {
namespace {

// A converter kept open for the life of the process: opening one is slow.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        // NOLINTNEXTLINE(performance-no-int-to-ptr): (iconv_t)-1 is how iconv_open fails
        if (cd_ == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv has no Shift-JIS (CP932) conversion");
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts one short piece; false when it does not convert.
    bool operator()(std::string_view in, std::string& out) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char buf[64];
        char* ip = const_cast<char*>(in.data());
        std::size_t il = in.size();
        char* op = buf;
        std::size_t ol = sizeof buf;
        const bool ok = iconv(cd_, &ip, &il, &op, &ol) != static_cast<std::size_t>(-1) && il == 0;
        if (ok) out.append(buf, static_cast<std::size_t>(op - buf));
        return ok;
    }

private:
    iconv_t cd_;
};

Converter& sjis_to_utf8() {
    thread_local Converter c("UTF-8", "CP932");
    return c;
}
Converter& utf8_to_sjis() {
    thread_local Converter c("CP932", "UTF-8");
    return c;
}
Converter& sjis_to_utf32() {
    thread_local Converter c("UTF-32LE", "CP932");
    return c;
}

std::size_t utf8_len(uint8_t b) { return b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4; }

}  // namespace

std::string to_utf8(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = char_len(s, i);
        if (!sjis_to_utf8()(s.substr(i, n), out)) out += "\xEF\xBF\xBD";
        i += n;
    }
    return out;
}

std::string from_utf8(std::string_view s) {
    std::size_t missing = 0;
    return from_utf8(s, {}, missing);
}

std::string from_utf8(std::string_view s, std::string_view stand_in, std::size_t& missing) {
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = utf8_len(static_cast<uint8_t>(s[i]));
        if (!utf8_to_sjis()(s.substr(i, n), out)) {
            out += stand_in;
            ++missing;
        }
        i += n;
    }
    return out;
}

uint32_t to_unicode(uint16_t code) {
    std::string in;
    if (code > 0xFF) in.push_back(static_cast<char>(code >> 8));
    in.push_back(static_cast<char>(code & 0xFF));
    std::string out;
    if (!sjis_to_utf32()(in, out) || out.size() != 4) return 0;
    const auto* u = reinterpret_cast<const unsigned char*>(out.data());
    return u[0] | u[1] << 8 | u[2] << 16 | static_cast<uint32_t>(u[3]) << 24;
}

}  // namespace vk::sjis
