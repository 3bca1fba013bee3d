// The chip bank and its file, the editing grid with its preview, and the
// bank overview.
#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/edits.h"
#include "platform/files.h"
#include "platform/language.h"
#include "vk_chp/vk_chp.h"

namespace vk_chp {

std::array<std::vector<uint8_t>, chip_count> image;
int16_t c_b = 0;
int16_t p_ban = 0;
int16_t iro = 7;
int16_t x = 1, y = 1;

std::vector<uint8_t>& entry(int n) { return image[p_ban * 100 + n]; }

namespace {

// A record that cannot be drawn (its header larger than a 16x16 cell) is
// shown as a blank chip, and kept as it was read.
const uint8_t* drawn(const std::vector<uint8_t>& chip) {
    static const std::vector<uint8_t> blank = vk::blank_chip();
    return vk::image_fits(chip.data(), chip.size()) ? chip.data() : blank.data();
}

}  // namespace

// Every buffer starts as a chip of colour 0, so a bank without a file
// draws as blank chips.
void c_alloc() {
    for (auto& chip : image) chip = vk::blank_chip();
}

void c_free() {
    for (auto& chip : image) chip = {};
}

// Chip pixel (px, py), 1-based: one pixel of the preview and one 15x15
// block of the grid, so the two always agree. The old nuri(x, y, p) named
// them x and y like the grid cursor's globals; here they are px and py, so
// those stay in sight.
void nuri(int px, int py, int p) {
    putpixel(300 + px, 20 + py, p);
    setcolor(p);
    for (int i = 0; i <= 14; ++i) line(16 * px + 1, 16 * py + i, 16 * px + 15, 16 * py + i);
}

// The old cput(x, y, ...): a cell of the 16-pixel grid, named apart from the cursor.
void cput(int cx, int cy, const std::vector<uint8_t>& chip) { putimage(16 * cx, 16 * cy, drawn(chip), vk::COPY_PUT); }

// The stored picture of chip n goes into the preview; the grid is rebuilt
// from the preview.
void c_hyouzi(int n) {
    putimage(301, 21, drawn(entry(n)), vk::COPY_PUT);
    for (int r = 0; r <= 15; ++r)
        for (int c = 0; c <= 15; ++c) nuri(c + 1, r + 1, getpixel(301 + c, 21 + r));
}

// A missing or unreadable file beeps and changes nothing, so no unsaved
// work is lost for a file that is not there; a short file brings in the
// whole records it holds, each byte for byte.
bool c_load() {
    const vk::Loaded file = vk::load_file(chip_file);
    if (!file.found) {
        printf("\a");
        return false;
    }
    const unsigned size = imagesize(0, 0, 15, 15);
    for (std::size_t n = 0; n < chip_count && (n + 1) * size <= file.bytes.size(); ++n)
        entry(static_cast<int>(n))
            .assign(file.bytes.begin() + static_cast<std::ptrdiff_t>(n * size),
                    file.bytes.begin() + static_cast<std::ptrdiff_t>((n + 1) * size));
    c_hyouzi(c_b);
    vk::edits_saved(chip_file);
    return true;
}

// A failed write beeps and leaves the old file as it was. A chip that
// cannot be drawn is written back byte for byte unless it was edited.
void c_save() {
    std::vector<uint8_t> work = entry(c_b);
    getimage(301, 21, 316, 36, work.data());
    const std::vector<uint8_t>& blank = vk::blank_chip();
    const bool unedited = !vk::image_fits(entry(c_b).data(), entry(c_b).size()) &&
                          std::equal(blank.begin(), blank.end() - 2, work.begin());
    if (!unedited) entry(c_b) = work;
    std::string bytes;
    for (int n = 0; n < chip_count; ++n) bytes.append(entry(n).begin(), entry(n).end());
    if (!vk::save_file(chip_file, bytes)) printf("\a");
    else vk::edits_saved(chip_file);
}

void hyouzi_a() {
    for (int n = 0; n < chip_count; ++n) {
        const int g = n / 20, l = n % 20;
        gotoxy(50 + 6 * g, 2 + l);
        printf("%2d= ", n);
        cput(26 + 3 * g, 1 + l, entry(n));
    }
    gotoxy(2, 21);
    printf("               ");
}

namespace {

void marker(const char* mark) {
    gotoxy(49 + 6 * (c_b / 20), 2 + c_b % 20);
    printf("%s", mark);
}

}  // namespace

void show_marker() { marker(_("ﾛ")); }

// Text that is no number leaves the current chip as it was.
void c_set() {
    marker(" ");
    gotoxy(2, 21);
    printf(_("変便番号＝"));
    scanf("%d", &c_b);
    if (c_b < 0 || c_b > 99) c_b = 0;
    c_hyouzi(c_b);
    gotoxy(2, 21);
    printf("               ");
    show_marker();
}

}  // namespace vk_chp
