// A small program for the window's smoke test: draws a frame of graphics
// and Japanese text, then reports every key it reads, on the text screen
// and on standard output, until 'q'; 'b' beeps.
#include <cstdio>
#include <cstdlib>

#include "platform/console.h"
#include "platform/graphics.h"
#include "platform/device.h"  // the screen_env it reports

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
    }
}
