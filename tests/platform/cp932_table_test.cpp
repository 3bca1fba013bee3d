// The browser's Shift-JIS tables convert as this machine's iconv does, over
// every one- and two-byte code and every Unicode code point, and refuse
// what iconv refuses.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/sjis.h"
#include "platform/utf8.h"
#include "platform/web/cp932/table.h"

namespace {

std::string hex(std::string_view s) {
    std::string h;
    char b[4];
    for (const char c : s) {
        std::snprintf(b, sizeof b, "%02X ", static_cast<unsigned char>(c));
        h += b;
    }
    return h;
}

TEST(Cp932Table, EveryCodeToUnicodeAsIconv) {
    int differ = 0;
    for (int code = 0; code <= 0xFFFF; ++code) {
        if (code > 0xFF && !vk::sjis::is_lead(static_cast<uint8_t>(code >> 8))) continue;
        std::string bytes;
        if (code > 0xFF) bytes += static_cast<char>(code >> 8);
        bytes += static_cast<char>(code & 0xFF);
        const uint16_t c = static_cast<uint16_t>(code);
        if (vk::cp932::to_unicode(c) != vk::sjis::to_unicode(c) ||
            vk::cp932::to_utf8(bytes) != vk::sjis::to_utf8(bytes)) {
            ADD_FAILURE() << "code " << hex(bytes) << "converts otherwise";
            if (++differ > 20) return;
        }
    }
}

TEST(Cp932Table, EveryCodePointFromUtf8AsIconv) {
    int differ = 0;
    for (uint32_t cp = 0; cp <= 0x10FFFF && differ <= 20; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;
        const std::string u = vk::utf8_of(cp);
        std::size_t mine = 0, theirs = 0;
        const std::string a = vk::cp932::from_utf8(u, "?", mine), b = vk::sjis::from_utf8(u, "?", theirs);
        if (a != b || mine != theirs) {
            ++differ;
            ADD_FAILURE() << "U+" << std::hex << cp << ": table " << hex(a) << ", iconv " << hex(b);
        }
    }
}

// Text with what a strict decoder refuses: stray and missing continuation
// bytes, overlong forms, surrogates, bytes past U+10FFFF, a lead byte at the end.
TEST(Cp932Table, MalformedTextAsIconv) {
    for (const std::string s : {"\x80", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                                "\xF8\x88\x80\x80", "a\xE3\x81", "\xE3\x81\x82\xE3", "x\xC3", "\xFF\xFE"}) {
        std::size_t mine = 0, theirs = 0;
        EXPECT_EQ(vk::cp932::from_utf8(s, "?", mine), vk::sjis::from_utf8(s, "?", theirs)) << hex(s);
        EXPECT_EQ(mine, theirs) << hex(s);
    }
    for (const std::string s : {"\x81", "a\x81", "\x81\x20", "\x82\xA0\xFD", "\xEF\xFC"})
        EXPECT_EQ(vk::cp932::to_utf8(s), vk::sjis::to_utf8(s)) << hex(s);
}

}  // namespace
