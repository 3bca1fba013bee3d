/*
 * Builds chip banks in memory: chip_bank asks its callbacks for each record's picture and tail in
 * turn, and chip_record packs the colours into bytes.
 */
#include "tests/support/chips.h"

namespace vk_test {

// Four planes a row, blue first as the records store them, two bytes of
// eight dots each, the leftmost dot in the high bit.
std::string chip_record(const Picture& pic, uint8_t tail) {
    std::string rec(record_size, '\0');
    rec[0] = 15;
    rec[2] = 15;
    for (int r = 0; r < 16; ++r)
        for (int plane = 3; plane >= 0; --plane)
            for (int b = 0; b < 2; ++b) {
                uint8_t byte = 0;
                for (int bit = 0; bit < 8; ++bit)
                    if (pic(b * 8 + bit, r) >> plane & 1) byte |= static_cast<uint8_t>(0x80 >> bit);
                // A row takes 8 bytes, colour bit 3 first: row 1, bit 2, right half lands at 4 + 8
                // + 2 + 1 = 15, and the last byte at 131, just before the tail.
                rec[4 + r * 8 + (3 - plane) * 2 + b] = static_cast<char>(byte);
            }
    rec[132] = rec[133] = static_cast<char>(tail);
    return rec;
}

std::string chip_bank(int records, const std::function<Picture(int)>& picture,
                      const std::function<uint8_t(int)>& tail) {
    std::string bank;
    for (int n = 0; n < records; ++n) bank += chip_record(picture(n), tail(n));
    return bank;
}

Picture golden_chip(int n) {
    return [n](int c, int r) { return (n * 7 + c + 3 * r + (c * r + n) % 5) % 16; };
}

Picture numbered(int n) {
    // Chip 37 is 5 on the left and 2 on the right; from 256 on, n / 16 would no longer be below
    // 16.
    return [n](int c, int) { return c < 8 ? n % 16 : n / 16; };
}

std::string numbered_bank() { return chip_bank(256, numbered); }

std::string palette_text(int colours, const std::function<std::string(int)>& rgb, const std::string& eol) {
    std::string text;
    for (int i = 0; i < colours; ++i) text += rgb(i) + eol;
    return text;
}

}  // namespace vk_test
