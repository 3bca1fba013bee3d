// The board and the deal: the chip bank and the palette, dealing a board,
// re-mapping it to another piece set, and drawing it.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/cannot_start.h"
#include "platform/files.h"
#include "platform/item_reader.h"
#include "platform/language.h"
#include "vesk/vesk.h"

namespace vesk {

int16_t vesk[21][21];
int16_t c_vesk = 20;
int32_t tokuten = 0;
std::unique_ptr<uint8_t[]> image[chip_count];
int16_t p_cnt = 0;
int16_t c_pint = 0;

namespace {
uint32_t rand_next = 1;
}

int rand() {
    rand_next = rand_next * 1103515245u + 12345u;
    return static_cast<int>((rand_next / 65536u) % 32768u);
}

void srand(unsigned seed) { rand_next = seed; }

// Each buffer starts as a blank chip, taken from the cleared screen, so a
// short chip file leaves the chips it does not hold blank.
void image_alloc() {
    const unsigned size = imagesize(0, 0, 15, 15);
    cleardevice();
    for (auto& chip : image) {
        chip = std::make_unique<uint8_t[]>(size);
        getimage(0, 0, 15, 15, chip.get());
    }
}

void image_free() {
    for (auto& chip : image) chip.reset();
}

// Missing: the colours stay as they were.
void p_load(int bak) { vk::read_palette("palett.plt", bak == 1, setrgbpalette); }

namespace {

// The old game's answer to a bank it cannot read: two rings and status 1;
// its screen now says why before the end.
[[noreturn]] void no_chips(const std::string& why) {
    printf("\a\a");
    std::fprintf(stderr, "vesk: cannot read veskchip.c16: %s\n", why.c_str());
    vk::cannot_start("vesk", "veskchip.c16", 1);
}

}  // namespace

// A bank that is a folder, cannot be read or is no regular file counts as
// missing.
void c_load() {
    const vk::Loaded file = vk::load_file("veskchip.c16");
    if (!file.found) no_chips(file.why);
    const unsigned size = imagesize(0, 0, 15, 15);
    std::size_t at = 0;
    for (auto& chip : image) {
        // Only whole records are taken: a short file leaves the rest blank,
        // and so does a damaged record, whose header would draw past its end.
        if (at + size > file.bytes.size()) break;
        const auto* record = reinterpret_cast<const uint8_t*>(file.bytes.data() + at);
        if (vk::image_fits(record, size)) std::memcpy(chip.get(), record, size);
        at += size;
    }
}

void cput(int x, int y, const uint8_t* imge) { putimage(16 * x, 16 * y, imge, vk::COPY_PUT); }

void vesk_haiti(int syu) {
    if (syu == 0) {
        // One number for every cell, the border included, so a seed fixes the deal.
        for (int x = 0; x <= 20; ++x)
            for (int y = 0; y <= 20; ++y) {
                const int32_t kind = static_cast<int32_t>(rand()) * 5 / 32768;
                vesk[x][y] = static_cast<int16_t>(c_vesk + kind);
                if (y == 0 || y == 20 || x == 20) vesk[x][y] = 0;
            }
        gotoxy(2, 4);
        printf(_("残りの駒 =380"));
        gotoxy(2, 5);
        printf(_("5 or Space = 駒消し"));
        gotoxy(2, 6);
        printf(_("7 or 9     = 駒変え"));
        gotoxy(2, 8);
        printf(_("得点 =%5d "), tokuten);
        gotoxy(2, 14);
        printf(_("  C  = 違う面"));
        gotoxy(2, 15);
        printf(_("  E  = 終了する"));
        return;
    }
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < 20; ++y)
            if (vesk[x][y] != 0) vesk[x][y] = static_cast<int16_t>(vesk[x][y] % 5 + c_vesk);
}

void vesk_put() {
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < 20; ++y) cput(x + 10, y + 1, image[vesk[x][y]].get());
}

void owari() {
    cleardevice();
    image_free();
    closegraph();
}

}  // namespace vesk
