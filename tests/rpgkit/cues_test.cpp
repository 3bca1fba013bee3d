// The folded key reader and the thirteen cues, step by step from the trace.
#include <string>

#include "rpgkit/cues.h"
#include "tests/rpgkit/rpgkit_test.h"

namespace {

using rpgkit::c_key;
using rpgkit::oto;

TEST(KeyReader, FoldsEveryKeyButUpAndDownToItsCharacterCode) {
    vk::Harness h(VK_BIN_DIR "/rpgkit_probe");
    h.keys("{Up}{Down}5a{Left}{Enter}{KP5}");  // the keypad's 5 has a scan code of its own
    h.wait();
    // Keys already waiting are thrown away: the first of a burst reaches the
    // waiting read, the next read throws the rest away.
    h.burst("xyz");
    h.wait();
    h.keys("bq");
    h.wait();
    const char* want[] = {"3A00", "3D00", "0035", "0061", "0000", "000D", "0035", "0078", "0062", "0071", ""};
    for (int row = 1; row <= 11; ++row) EXPECT_EQ(h.row(row), want[row - 1]) << "row " << row;
    EXPECT_EQ(h.exit_status(), 0);
}

TEST(KeyReader, AnyOtherNumberThrowsWaitingKeysAwayAndDoesNotWait) {
    vk::TestScreen screen;
    screen.type("abc");
    EXPECT_EQ(c_key(1), 0);
    EXPECT_EQ(c_key(-3), 0);  // an empty queue: a wait would throw OutOfKeys
    screen.type("d");
    EXPECT_EQ(vk::getch(), 'd') << "abc were not thrown away";
}

// The cues in the trace's notation, written from the table of steps. In
// the table a repeat covers the one step after its colon; steps joined by a
// comma ("40i Hz 10 ms, then off") count as one.
struct Steps {
    std::string text;
    Steps& tone(int hz, int ms) {
        text += "sound " + std::to_string(hz) + "\ndelay " + std::to_string(ms) + "\n";
        return *this;
    }
    Steps& off(int ms) {
        text += "nosound\ndelay " + std::to_string(ms) + "\n";
        return *this;
    }
    Steps& off() {
        text += "nosound\n";
        return *this;
    }
    std::string closed() const { return text + "sound 1450\nnosound\n"; }
};

std::string cue(int n) {
    Steps s;
    switch (n) {
        case 1: s.tone(530, 10).tone(245, 5); break;
        case 2: s.tone(320, 14).tone(100, 18).off(140).tone(600, 18); break;
        case 3: s.tone(620, 14).tone(100, 18).off(100).tone(180, 18); break;
        case 4:
            for (int k = 0; k < 4; ++k) s.tone(350, 30);
            s.tone(300, 40).off(130);
            break;
        case 5: s.tone(265, 35).off(35).tone(800, 10); break;
        case 6:
            for (int i = 0; i <= 4; ++i) s.tone(150 + 10 * i, 5 + i);
            s.off(20).tone(40, 15).off(30).tone(410, 5);
            break;
        case 7: s.tone(265, 20).tone(600, 20).tone(40, 4).tone(100, 5).off(80).tone(700, 18); break;
        case 8:
            for (int hz = 250; hz <= 1725; hz += 25) s.tone(hz, 10);
            for (int hz = 1750; hz >= 275; hz -= 25) s.tone(hz, 10);
            break;
        case 9:
            for (int hz = 1600; hz >= 440; hz -= 40) s.tone(hz, 10);
            break;
        case 10:
            s.tone(180, 50).off(20).tone(162, 4).tone(170, 5);
            for (int hz = 0; hz <= 960; hz += 40) s.tone(hz, 10).off();
            break;
        case 11:
            for (int hz = 1800; hz <= 1825; ++hz) s.tone(hz, 30).off();
            s.tone(800, 16);
            break;
        case 12:
            s.tone(1180, 5).off(70).tone(1162, 4).tone(1170, 5);
            for (int hz = 1500; hz <= 1995; hz += 5) s.tone(hz, 10);
            break;
        case 13:
            for (int i = 0; i <= 4; ++i) s.tone(450 + 10 * i, 5 + i);
            s.off(20).tone(40, 15);
            for (int i = 0; i <= 9; ++i) s.tone(150 + 10 * i, i);
            break;
    }
    return s.closed();
}

TEST(Cues, EveryCuePlaysItsStepsThenTheClosingSwitchOff) {
    vk::TestScreen screen;
    for (int n = 1; n <= 13; ++n) {
        oto(static_cast<int16_t>(n));
        EXPECT_EQ(screen.trace(), cue(n)) << "cue " << n;
    }
}

TEST(Cues, NumbersOutsideTheTablePlayOnlyTheClosingSwitchOff) {
    vk::TestScreen screen;
    for (int n : {0, 14, -1, 32767}) {
        oto(static_cast<int16_t>(n));
        EXPECT_EQ(screen.trace(), "sound 1450\nnosound\n") << "oto(" << n << ")";
    }
}

}  // namespace
