// The programs the benchmark runs in the real window, one per kind of wait:
//   poll  - the game's kind of loop: kbhit over and over, a marker blinking
//   getch - a blocking read that shows a count of the keys it took
//   tone  - a run of short sound/delay steps, then the end
// Each says "ready" on standard output once its screen is drawn.
#include <cstdio>
#include <cstring>

#include "platform/console.h"
#include "tone_steps.h"

namespace {

void ready() {
    std::printf("ready\n");
    std::fflush(stdout);
}

void poll_loop() {
    vk::gotoxy(1, 1);
    vk::printf("kbhit loop, press a key");
    ready();
    for (long n = 0; !vk::kbhit(); ++n) {
        if (n % 250 == 0) {  // about four times a second, by the pace of kbhit
            vk::gotoxy(30, 1);
            vk::printf(n % 500 == 0 ? "*" : " ");
        }
    }
}

void getch_loop() {
    vk::gotoxy(1, 1);
    vk::printf("getch: 0 keys");
    ready();
    for (int n = 1;; ++n) {
        if (vk::getch() == 'q') return;
        vk::gotoxy(8, 1);
        vk::printf("%d keys", n);
    }
}

void tone_run() {
    ready();
    vk::delay(300);  // the sound device has started
    for (const ToneStep& s : tone_steps) {
        vk::sound(s.hertz);
        vk::delay(s.ms);
    }
    vk::nosound();
    vk::delay(100);
}

}  // namespace

int main(int argc, char** argv) {
    const char* mode = argc > 1 ? argv[1] : "";
    vk::clrscr();
    if (std::strcmp(mode, "poll") == 0) poll_loop();
    else if (std::strcmp(mode, "getch") == 0) getch_loop();
    else if (std::strcmp(mode, "tone") == 0) tone_run();
    else {
        std::fprintf(stderr, "usage: bench_probe poll|getch|tone\n");
        return 2;
    }
    return 0;
}
