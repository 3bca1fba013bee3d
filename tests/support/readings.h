// What tests read off a headless screen: the text bytes of cells, the chip
// in a grid cell, and how often something stands in a trace or a text.
#pragma once

#include <cstddef>
#include <string>

#include "platform/device.h"

namespace vk_test {

// The screen's text bytes (Shift-JIS) of `n` cells from (col, row), 1-based.
inline std::string cells(const vk::Device& d, int col, int row, int n) {
    return {reinterpret_cast<const char*>(&d.text[row - 1][col - 1]), static_cast<std::size_t>(n)};
}

// The chip drawn at grid cell (gx, gy) of `page`, as numbered_bank numbers
// them, or -1 when the cell holds no whole chip of that bank.
inline int chip_at(const vk::Device& d, int gx, int gy, int page = 0) {
    const auto& p = d.page[page];
    const int left = p[16 * gy][16 * gx], right = p[16 * gy][16 * gx + 8];
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (p[16 * gy + y][16 * gx + x] != (x < 8 ? left : right)) return -1;
    return right * 16 + left;
}

inline int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t p = 0; (p = text.find(what, p)) != std::string::npos; p += what.size()) ++n;
    return n;
}

inline int beeps(const std::string& trace) { return count(trace, "beep"); }

}  // namespace vk_test
