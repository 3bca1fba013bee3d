// The numbers of the data files as "%d" reads them: one sign, + or -, then
// digits; anything else is no number. A 16-bit field wraps as the old
// machine's did, a 32-bit one is clamped.
#include "platform/item_reader.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(ItemNumbers, OneSignThenDigitsIsANumberAndNothingElseIs) {
    struct Case {
        const char* text;
        bool number;
        int32_t value;
        bool rest;  // something is left unread after it
    };
    const Case cases[] = {
        {"5", true, 5, false},   {"+5", true, 5, false},     {"-5", true, -5, false}, {" \t\r\n-07", true, -7, false},
        {"-0", true, 0, false},  {"12-3", true, 12, true},   {"3+", true, 3, true},   {"+-5", false, 0, true},
        {"--5", false, 0, true}, {"+ 5", false, 0, true},    {"-", false, 0, true},   {"+", false, 0, true},
        {"x5", false, 0, true},  {"\x81|5", false, 0, true},  // a double-byte minus (81 7C) is no sign
        {"", false, 0, false},
    };
    for (const Case& c : cases) {
        vk::ItemReader in(c.text);
        int32_t v = 0;
        EXPECT_EQ(in.number(v), c.number) << "\"" << c.text << "\"";
        if (c.number) {
            EXPECT_EQ(v, c.value) << "\"" << c.text << "\"";
        }
        EXPECT_EQ(!in.at_end(), c.rest) << "\"" << c.text << "\"";
    }
}

TEST(ItemNumbers, SixteenBitsWrapAndThirtyTwoAreClamped) {
    struct Case {
        const char* digits;
        int16_t low;
        int32_t clamped;
    };
    const Case cases[] = {
        {"32767", 32767, 32767},
        {"+32768", -32768, 32768},
        {"-32768", -32768, -32768},
        {"-32769", 32767, -32769},
        {"65536", 0, 65536},
        {"+2147483647", -1, INT32_MAX},
        {"2147483648", 0, INT32_MAX},
        {"-2147483649", -1, INT32_MIN},
        {"99999999999999999999", -1, INT32_MAX},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vk::low_16_bits(c.digits), c.low) << c.digits;
        EXPECT_EQ(vk::clamped_32(c.digits), c.clamped) << c.digits;
    }
}

}  // namespace
