// What tests read off a headless screen and out of texts: the text bytes of
// cells, the chip in a grid cell, how often something stands in a trace or
// a text, a text's lines.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/device.h"

namespace vk_test {

// The screen's text bytes (Shift-JIS) of `n` cells from (col, row), 1-based.
inline std::string cells(const vk::Device& d, int col, int row, int n) {
    return {reinterpret_cast<const char*>(&d.text[row - 1][col - 1]), static_cast<std::size_t>(n)};
}

// The chip drawn at grid cell (gx, gy) of `page`, as numbered_bank numbers
// them, or -1 when the cell holds no whole chip of that bank. Only the
// cell's rows `top` to `bottom` are looked at, for a cell that something
// else (a cursor) may cross.
inline int chip_at(const vk::Device& d, int gx, int gy, int page = 0, int top = 0, int bottom = 15) {
    const auto& p = d.page[page];
    const int left = p[16 * gy + top][16 * gx], right = p[16 * gy + top][16 * gx + 8];
    for (int y = top; y <= bottom; ++y)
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

// A text cut at its line feeds; what follows the last one, if anything, is
// the last entry.
inline std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    for (std::size_t lf; (lf = text.find('\n', at)) != std::string::npos; at = lf + 1)
        out.push_back(text.substr(at, lf - at));
    if (at < text.size()) out.push_back(text.substr(at));
    return out;
}

}  // namespace vk_test
