// A small program for the window's smoke test: draws a frame of graphics
// and Japanese text, then reports every key it reads, on the text screen
// and on standard output, until 'q'; 'b' beeps, 'g' fills the page with a
// checkerboard of single pixels (colours 12 and 13; at once with
// VK_PROBE_CHECKER set), 'u' holds unsaved edits as an editor does, 's'
// saves them, 'p' reads a word at a text prompt and reports its bytes.
#include <cstdio>
#include <cstdlib>

#include "platform/console.h"
#include "platform/device.h"  // the screen_env it reports
#include "platform/edits.h"
#include "platform/graphics.h"

namespace {

void checkerboard() {
    vk::setrgbpalette(12, 1, 2, 3);
    vk::setrgbpalette(13, 14, 13, 12);
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 640; ++x) vk::putpixel(x, y, (x + y) % 2 ? 13 : 12);
}

}  // namespace

int main() {
    int driver = vk::DETECT, mode = 0;
    vk::initgraph(&driver, &mode, "");
    if (const int r = vk::graphresult(); r != vk::grOk) {
        std::fprintf(stderr, "graphics: %s\n", vk::grapherrormsg(r));
    } else {
        vk::setrgbpalette(3, 15, 8, 0);
        vk::setcolor(3);
        vk::rectangle(10, 20, 300, 200);
        vk::putpixel(639, 399, 5);
    }
    vk::clrscr();
    vk::textcursor(0);
    vk::gotoxy(2, 1);
    vk::printf("窓の試験 ｶﾅ □▲");
    if (std::getenv("VK_PROBE_CHECKER")) checkerboard();
    std::printf("screen %s\n", std::getenv(vk::screen_env));
    std::fflush(stdout);
    for (;;) {
        const int k = vk::pc98key(0);
        std::printf("key %04X\n", k);
        std::fflush(stdout);
        vk::gotoxy(1, 3);
        vk::printf("%04X", k);
        if ((k & 0xFF) == 'q') return 0;
        if ((k & 0xFF) == 'b') vk::printf("\a");
        if ((k & 0xFF) == 'u') vk::edits_unsaved("probe.dat");
        if ((k & 0xFF) == 's') vk::edits_saved("probe.dat");
        if ((k & 0xFF) == 'g') checkerboard();
        if ((k & 0xFF) == 'p') {
            char word[32];
            vk::scanf("%s", word);
            std::printf("word");
            for (const char* c = word; *c; ++c) std::printf(" %02X", static_cast<unsigned char>(*c));
            std::printf("\n");
            std::fflush(stdout);
        }
    }
}
