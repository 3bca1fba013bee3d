// The tone run that the benchmark plays through the window and reads back
// from the audio stream: short sound/delay steps, then the end. It says
// "ready" on standard output once its screen is made.
#include <cstdio>

#include "platform/console.h"
#include "tone_steps.h"

int main() {
    vk::clrscr();
    std::printf("ready\n");
    std::fflush(stdout);
    vk::delay(300);  // the sound device has started
    for (const ToneStep& s : tone_steps) {
        vk::sound(s.hertz);
        vk::delay(s.ms);
    }
    vk::nosound();
    vk::delay(100);
    return 0;
}
