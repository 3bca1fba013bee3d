// The key reader and the cues.
#include "rpgkit/cues.h"

#include "platform/console.h"

namespace rpgkit {

using vk::delay;
using vk::nosound;
using vk::sound;

namespace {

// Returns with the speaker still sounding: the next tone changes the pitch without a gap, and only
// off or nosound brings silence.
void tone(int hertz, int ms) {
    sound(hertz);
    delay(ms);
}

void off(int ms) {
    nosound();
    delay(ms);
}

}  // namespace

namespace {

// The two arrows have a zero low byte, so cutting them to it would make both 0; they pass whole.
// Any other code loses its high byte: 0x1C0D becomes 0x0D.
int16_t folded(int code) {
    if (code == vk::key_up.code || code == vk::key_down.code) return static_cast<int16_t>(code);
    return static_cast<int16_t>(code & 0xFF);
}

}  // namespace

// The emptying comes before the test of `nani`, so a nonzero call still discards what was typed
// ahead.
int16_t c_key(int16_t nani) {
    vk::pc98key(3);
    if (nani != 0) return 0;
    return folded(vk::pc98key(0));
}

CInput c_input() {
    vk::pc98key(3);
    const vk::Input in = vk::input();
    // Callers must test is_mouse, not key == 0: a key whose low byte is 0 also folds to 0.
    if (in.is_mouse) return {true, 0, in.mouse};
    return {false, folded(in.key.code), {}};
}

// Blocks for the sum of the cue's delays. A cue may end on a sounding tone, since the shared
// ending silences it.
void oto(int16_t ban) {
    switch (ban) {
        case 1:
            tone(530, 10);
            tone(245, 5);
            break;
        case 2:
            tone(320, 14);
            tone(100, 18);
            off(140);
            tone(600, 18);
            break;
        case 3:
            tone(620, 14);
            tone(100, 18);
            off(100);
            tone(180, 18);
            break;
        case 4:
            // With no off between them, the four run together as one 350 Hz tone of 120 ms.
            for (int n = 0; n < 4; ++n) tone(350, 30);
            tone(300, 40);
            off(130);
            break;
        case 5:
            tone(265, 35);
            off(35);
            tone(800, 10);
            break;
        case 6:
            for (int i = 0; i <= 4; ++i) tone(150 + 10 * i, 5 + i);
            off(20);
            tone(40, 15);
            off(30);
            tone(410, 5);
            break;
        case 7:
            tone(265, 20);
            tone(600, 20);
            tone(40, 4);
            tone(100, 5);
            off(80);
            tone(700, 18);
            break;
        case 8:
            // Up from 250 to 1725 Hz, then from 1750 down to 275: 60 steps of 10 ms each way,
            // about 1.2 seconds in all.
            for (int i = 10; i <= 69; ++i) tone(25 * i, 10);
            for (int i = 70; i >= 11; --i) tone(25 * i, 10);
            break;
        case 9:
            for (int i = 40; i >= 11; --i) tone(40 * i, 10);
            break;
        case 10:
            tone(180, 50);
            off(20);
            tone(162, 4);
            tone(170, 5);
            for (int i = 0; i <= 24; ++i) {  // starts at 0 Hz: silence
                tone(40 * i, 10);
                nosound();
            }
            break;
        case 11:
            for (int f = 1800; f <= 1825; ++f) {
                tone(f, 30);
                nosound();
            }
            tone(800, 16);
            break;
        case 12:
            tone(1180, 5);
            off(70);
            tone(1162, 4);
            tone(1170, 5);
            // From 1500 to 1995 Hz in 100 steps, about one second.
            for (int i = 300; i <= 399; ++i) tone(5 * i, 10);
            break;
        case 13:
            for (int i = 0; i <= 4; ++i) tone(450 + 10 * i, 5 + i);
            off(20);
            tone(40, 15);
            for (int i = 0; i <= 9; ++i) tone(150 + 10 * i, i);  // from a pause of 0 ms
            break;
        default: break;
    }
    // The closing switch-off, after every cue and alone for any other number.
    sound(1450);
    nosound();
}

}  // namespace rpgkit
