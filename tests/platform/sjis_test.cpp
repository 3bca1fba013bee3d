// Shift-JIS as code page 932 defines it, against the tests' own table of
// its bytes (tests/support/cp932.h) and its boundary bytes written out.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/sjis.h"
#include "tests/support/cp932.h"
#include "tests/support/utf8.h"

namespace {

namespace cp932 = vk_test::cp932;

TEST(ShiftJis, LeadAndTrailBytesAreCodePage932s) {
    const struct {
        uint8_t byte;
        bool lead, trail, katakana;
    } boundaries[] = {
        {0x3F, false, false, false}, {0x40, false, true, false}, {0x7E, false, true, false},
        {0x7F, false, false, false}, {0x80, false, true, false}, {0x81, true, true, false},
        {0x9F, true, true, false},   {0xA0, false, true, false}, {0xA1, false, true, true},
        {0xDF, false, true, true},   {0xE0, true, true, false},  {0xEF, true, true, false},
        {0xF0, true, true, false},   {0xFC, true, true, false},  {0xFD, false, false, false},
    };
    for (const auto& b : boundaries) {
        SCOPED_TRACE(testing::Message() << "0x" << std::hex << int{b.byte});
        EXPECT_EQ(vk::sjis::is_lead(b.byte), b.lead);
        EXPECT_EQ(vk::sjis::is_trail(b.byte), b.trail);
        // The written-out table agrees with its boundaries.
        EXPECT_EQ(cp932::lead(b.byte), b.lead);
        EXPECT_EQ(cp932::trail(b.byte), b.trail);
        EXPECT_EQ(cp932::katakana(b.byte), b.katakana);
    }
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<uint8_t>(b);
        EXPECT_EQ(vk::sjis::is_lead(byte), cp932::lead(byte)) << std::hex << b;
        EXPECT_EQ(vk::sjis::is_trail(byte), cp932::trail(byte)) << std::hex << b;
    }
}

// A half-width katakana is one byte, one character; the bytes around the
// range are not katakana.
TEST(ShiftJis, HalfWidthKatakanaAreSingleBytes) {
    EXPECT_EQ(vk::sjis::to_unicode(0xA1), 0xFF61u);
    EXPECT_EQ(vk::sjis::to_unicode(0xDF), 0xFF9Fu);
    for (const uint16_t other : {0x80, 0xA0, 0xE0})
        EXPECT_FALSE(vk::sjis::to_unicode(other) >= 0xFF61 && vk::sjis::to_unicode(other) <= 0xFF9F) << other;
    EXPECT_EQ(vk::sjis::fit("\xA1\xDF", 1), 1u);
    EXPECT_EQ(vk::sjis::to_utf8("\xA1\xDF"), utf8(u8"｡ﾟ"));
}

// Characters led by the range's boundary bytes, whole or never split.
TEST(ShiftJis, CharactersLedByTheBoundaryBytesStayWhole) {
    const struct {
        const char* sjis;
        const char8_t* utf8;
    } characters[] = {
        {"\x81\x40", u8"　"}, {"\x9F\x40", u8"檗"}, {"\xE0\x40", u8"漾"}, {"\xFA\x40", u8"ⅰ"}, {"\xFC\x4B", u8"黑"}};
    for (const auto& c : characters) {
        SCOPED_TRACE(utf8(c.utf8));
        EXPECT_EQ(vk::sjis::to_utf8(c.sjis), utf8(c.utf8));
        EXPECT_EQ(vk::sjis::from_utf8(utf8(c.utf8)), c.sjis);
        EXPECT_EQ(vk::sjis::fit(std::string("a") + c.sjis, 2), 1u) << "never half a character";
        EXPECT_EQ(vk::sjis::name_of(std::string(17, 'a') + c.sjis, 18), std::string(17, 'a'));
    }
}

}  // namespace
