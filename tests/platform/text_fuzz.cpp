// Any bytes through the text layer's printf, at any place: the output never
// hangs (a tab at the row's end once did), every two-byte character keeps
// its two cells, the position stays on the screen, a printable byte lands
// where the position was, and gotoxy to a cell on the screen goes there.
// Input: runs of bytes to print, each 0xFF followed by two bytes a gotoxy.
#include <cstring>

#include "platform/console.h"
#include "tests/support/fuzz_screen.h"

namespace {

void print(const uint8_t* s, std::size_t n) {
    for (std::size_t i = 0; i < n;) {
        if (s[i] == 0) {
            vk::printf("%c", 0);
            ++i;
            continue;
        }
        const auto* nul = static_cast<const uint8_t*>(std::memchr(s + i, 0, n - i));
        const std::size_t run = (nul ? static_cast<std::size_t>(nul - s) : n) - i;
        vk::printf("%.*s", static_cast<int>(run), reinterpret_cast<const char*>(s + i));
        i += run;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using vk_fuzz::check;
    const vk::Device& d = vk_fuzz::run().device();
    vk::clrscr();
    for (std::size_t i = 0; i < size;) {
        if (data[i] == 0xFF) {
            if (i + 2 >= size) break;
            const int col = data[i + 1] % 84 - 1, row = data[i + 2] % 28 - 1;  // off the screen too
            const int old_col = d.cursor_col, old_row = d.cursor_row;
            vk::gotoxy(col, row);
            const bool on = col >= 1 && col <= vk::text_cols && row >= 1 && row <= vk::text_rows;
            check(d.cursor_col == (on ? col : old_col) && d.cursor_row == (on ? row : old_row),
                  "gotoxy goes to a cell on the screen and ignores one off it");
            i += 3;
            continue;
        }
        const auto* end = static_cast<const uint8_t*>(std::memchr(data + i, 0xFF, size - i));
        const std::size_t n = (end ? static_cast<std::size_t>(end - data) : size) - i;
        const int col = d.cursor_col, row = d.cursor_row;
        print(data + i, n);
        if (n == 1 && data[i] > 0x20 && data[i] < 0x7F && !(data[i] >= 0xA1 && data[i] <= 0xDF)) {
            // The screen's last cell is written, then the screen scrolls up a row.
            const bool last = col == vk::text_cols && row == vk::text_rows;
            const int r = last ? row - 2 : row - 1;
            check(d.text[r][col - 1] == data[i] && d.cell[r][col - 1] == vk::Cell::single,
                  "a printable byte lands where the position was");
        }
        vk_fuzz::check_cells(d);
        i += n;
    }
    return 0;
}
