// What the harness reads off a screen, in the forms vkrun prints.
#include <cstdio>
#include <vector>

#include "harness.h"
#include "platform/sjis.h"

namespace vk {

std::string text_row_utf8(const Device& d, int row) {
    if (row < 1 || row > text_rows) return "";
    std::string bytes;
    const int r = row - 1;
    for (int c = 0; c < text_cols; ++c) {
        // A double-byte character is put out when both halves stand side by side; the extra ++c
        // keeps its trail from being visited again as a stray half.
        if (d.cell[r][c] == Cell::lead && c + 1 < text_cols && d.cell[r][c + 1] == Cell::trail) {
            bytes.push_back(static_cast<char>(d.text[r][c]));
            bytes.push_back(static_cast<char>(d.text[r][c + 1]));
            ++c;
        } else if (d.cell[r][c] == Cell::single) {
            bytes.push_back(static_cast<char>(d.text[r][c]));
        } else {
            bytes.push_back(' ');  // a half without its other half
        }
    }
    while (!bytes.empty() && bytes.back() == ' ') bytes.pop_back();
    // Converted once the row is complete, so both bytes of a pair reach the converter together. A
    // blank row has lost all its spaces by now and gives an empty string.
    return sjis::to_utf8(bytes);
}

std::string text_rows_utf8(const Device& d) {
    std::string out;
    for (int r = 1; r <= text_rows; ++r) out += text_row_utf8(d, r) + "\n";
    return out;
}

std::string pixel_dump(const Device& d) {
    static const char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(screen_height * (screen_width + 1));
    // The masks keep both lookups in range: the page is 0 or 1, and the low four bits of a pixel
    // pick its digit, so colour 10 prints as a.
    const auto& page = d.page[d.visual_page & 1];
    for (int y = 0; y < screen_height; ++y) {
        for (int x = 0; x < screen_width; ++x) out.push_back(hex[page[y][x] & 15]);
        out.push_back('\n');
    }
    return out;
}

std::string palette_dump(const Device& d) {
    std::string out;
    char line[32];
    for (int i = 0; i < palette_size; ++i) {
        std::snprintf(line, sizeof line, "%d %d %d\n", d.palette[i][0], d.palette[i][1], d.palette[i][2]);
        out += line;
    }
    return out;
}

std::string cursor_state(const Device& d) {
    char line[48];
    std::snprintf(line, sizeof line, "%d %d %s\n", d.cursor_col, d.cursor_row, d.cursor_shown ? "shown" : "hidden");
    return line;
}

std::string TraceReader::read(const Device& d) {
    const uint64_t head = d.event_head.load(std::memory_order_acquire);
    // The events form a ring, so those more than event_capacity behind the head have been
    // overwritten and are skipped. Were the capacity 100, next_ 50 and the head 200, the gap of
    // 150 would move next_ to 100.
    if (head - next_ > static_cast<uint64_t>(event_capacity)) next_ = head - event_capacity;
    std::string out;
    // next_ outlives the call, so a later read starts where this one stopped.
    for (; next_ < head; ++next_) {
        const Event& e = d.events[next_ % event_capacity];
        switch (e.kind) {
            case EventKind::sound: out += "sound " + std::to_string(e.value) + "\n"; break;
            case EventKind::nosound: out += "nosound\n"; break;
            case EventKind::delay: out += "delay " + std::to_string(e.value) + "\n"; break;
            case EventKind::beep: out += "beep\n"; break;
        }
    }
    return out;
}

}  // namespace vk
