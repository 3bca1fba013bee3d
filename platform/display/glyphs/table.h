// The generated tables behind glyphs.cpp, and the layout both sides share.
#pragma once

#include <cstdint>

namespace vk::glyphs {

constexpr int lead_count = 60;    // 0x81-0x9F, then 0xE0-0xFC
constexpr int trail_count = 189;  // 0x40-0xFC
constexpr int full_count = lead_count * trail_count;

// The slot of a two-byte code, or -1 when it is not one.
constexpr int full_slot(uint16_t code) {
    const int lead = code >> 8, trail = code & 0xFF;
    int l = -1;
    if (lead >= 0x81 && lead <= 0x9F) l = lead - 0x81;
    if (lead >= 0xE0 && lead <= 0xFC) l = lead - 0xE0 + 31;
    if (l < 0 || trail < 0x40 || trail > 0xFC) return -1;
    return l * trail_count + trail - 0x40;
}

extern const uint8_t half_rows[256][16];
extern const uint8_t half_present[256 / 8];
extern const uint8_t full_rows[full_count][32];
extern const uint8_t full_present[(full_count + 7) / 8];

}  // namespace vk::glyphs
