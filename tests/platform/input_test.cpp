// The keyboard readers and the line editor behind scanf.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/console.h"
#include "platform/harness/harness.h"
#include "tests/support/utf8.h"

namespace {

TEST(Keys, BothReadersGiveTheOldCodes) {
    vk::TestScreen s;
    // Every key typed twice over: read once with pc98key(0), once with getch.
    const char* typed = "a5 {Up}{Down}{Left}{Right}{Enter}{BS}{Esc}{KP8}{KP.}{KP-}";
    s.type(typed);
    struct Case {
        int code, ch;
    } expected[] = {{0x1D61, 'a'},  {0x0535, '5'},  {0x3420, ' '},  {0x3A00, 0x0B}, {0x3D00, 0x0A},
                    {0x3B00, 0x08}, {0x3C00, 0x0C}, {0x1C0D, 0x0D}, {0x0E08, 0x08}, {0x001B, 0x1B},
                    {0x4338, '8'},  {0x502E, '.'},  {0x402D, '-'}};  // the keypad's own keys
    s.type(typed);
    for (const Case& c : expected) EXPECT_EQ(vk::pc98key(0), c.code);
    for (const Case& c : expected) EXPECT_EQ(vk::getch(), c.ch);
    EXPECT_THROW(vk::getch(), vk::OutOfKeys);
}

// Trail bytes of Shift-JIS are ASCII letters: Ｂ's is 'a' (quit in the
// table editors), テ's 'e' (quit in the game). A typed double-byte
// character is one key: its lead byte to the single-key readers, never its
// trail byte; the line editor takes it whole.
TEST(Keys, ATypedDoubleByteCharacterIsOneKeyThatHidesItsTrailByte) {
    struct Case {
        const char8_t* typed;
        uint8_t lead, trail;
    } cases[] = {{u8"Ｂ", 0x82, 'a'},
                 {u8"ヂ", 0x83, 'a'},
                 {u8"和", 0x98, 'a'},
                 {u8"テ", 0x83, 'e'},
                 {u8"影", 0x89, 'e'},
                 // Led by the last byte of the first lead range, the first of the second, the last of all.
                 {u8"檗", 0x9F, 0x40},
                 {u8"漾", 0xE0, 0x40},
                 {u8"黑", 0xFC, 0x4B}};
    for (const Case& c : cases) {
        SCOPED_TRACE(utf8(c.typed));
        vk::TestScreen s;
        s.type(utf8(c.typed) + "q" + utf8(c.typed) + "q");
        EXPECT_TRUE(vk::kbhit());
        EXPECT_EQ(vk::getch(), c.lead);
        EXPECT_TRUE(vk::kbhit());
        EXPECT_EQ(vk::getch(), 'q') << "the trail byte was never a key";
        EXPECT_EQ(vk::pc98key(0), c.lead) << "no scan code: no key of the keyboard";
        EXPECT_EQ(vk::pc98key(0), 0x1071);
        EXPECT_THROW(vk::getch(), vk::OutOfKeys);

        char word[8];
        s.type(utf8(c.typed) + "q{Enter}");
        vk::scanf("%s", word);
        const char whole[] = {static_cast<char>(c.lead), static_cast<char>(c.trail), 'q', '\0'};
        EXPECT_STREQ(word, whole);
    }
}

TEST(Keys, KbhitSeesAWaitingKeyAndPc98key3ThrowsAllAway) {
    vk::TestScreen s;
    s.type("xyz");
    EXPECT_TRUE(vk::kbhit());
    EXPECT_EQ(vk::getch(), 'x');
    EXPECT_EQ(vk::pc98key(3), 0);
    vk::grant_idle(s.device(), 1);  // one virtual millisecond of waiting
    EXPECT_FALSE(vk::kbhit());
    EXPECT_THROW(vk::kbhit(), vk::OutOfKeys);
}

TEST(LineEditor, NumbersEchoAndBadTextKeepsTheOldValue) {
    vk::TestScreen s;
    struct Case {
        const char* typed;
        int start, result, read;
        const char* echoed;
    } cases[] = {
        {"42{Enter}", 0, 42, 1, "42"},      {"-7{Enter}", 0, -7, 1, "-7"},
        {"abc 4{Enter}", 5, 5, 0, "abc 4"},  // no number: the old value stays
        {"19{BS}8{Enter}", 0, 18, 1, "18"},  // Backspace takes the last character back
        {"{BS}{BS}3{Enter}", 0, 3, 1, "3"},  // and does nothing on an empty line
    };
    for (const Case& c : cases) {
        vk::clrscr();
        vk::gotoxy(10, 21);
        s.type(c.typed);
        int v = c.start;
        EXPECT_EQ(vk::scanf("%d", &v), c.read) << c.typed;
        EXPECT_EQ(v, c.result) << c.typed;
        EXPECT_EQ(s.row(21), *c.echoed ? std::string(9, ' ') + c.echoed : "") << c.typed;
        EXPECT_EQ(s.device().cursor_row, 22) << "Enter moves to the next line";
        s.type("{Enter}");
        EXPECT_THROW(vk::scanf("%d", &v), vk::OutOfKeys) << c.typed << ": nothing is left of the line";
    }
    int16_t chip = 3;
    s.type("70000{Enter}");
    vk::scanf("%d", &chip);
    EXPECT_EQ(chip, static_cast<int16_t>(70000));  // a 16-bit field wraps as the old int did
}

// Formatted input over a line-buffered console: a line feeds as many reads
// as it holds numbers, and an empty line is no answer.
TEST(LineEditor, ALineFeedsTheNextNumberReadsAndAnEmptyLineKeepsWaiting) {
    vk::TestScreen s;
    int a = 16, b = 16, c = 16;
    s.type("15 0{Enter}");
    EXPECT_EQ(vk::scanf("%d", &a), 1);
    EXPECT_EQ(vk::scanf("%d", &b), 1) << "the second number comes from the same line";
    EXPECT_EQ(a, 15);
    EXPECT_EQ(b, 0);

    s.type("{Enter}{Enter}7{Enter}");
    EXPECT_EQ(vk::scanf("%d", &c), 1);
    EXPECT_EQ(c, 7);
    EXPECT_EQ(s.device().cursor_row, 5) << "each empty Enter moved down a line while it waited";

    // What follows a number stays; when it is no number the next read keeps
    // its old value and throws it away, so it cannot reach a later prompt.
    s.type("12x 5{Enter}");
    EXPECT_EQ(vk::scanf("%d", &a), 1);
    EXPECT_EQ(a, 12);
    EXPECT_EQ(vk::scanf("%d", &b), 0);
    EXPECT_EQ(b, 0);
    s.type("9{Enter}");
    EXPECT_EQ(vk::scanf("%d", &b), 1);
    EXPECT_EQ(b, 9);

    // A word read after a number takes the word the line left.
    char name[8];
    s.type("3 taro{Enter}");
    vk::scanf("%d", &a);
    vk::scanf("%s", name);
    EXPECT_STREQ(name, "taro");
    EXPECT_THROW(vk::scanf("%d", &a), vk::OutOfKeys);
}

TEST(LineEditor, WordsSkipEmptyLinesAndAreCutOnACharacterBoundary) {
    vk::TestScreen s;
    char name[20] = "old";
    s.type("{Enter}   {Enter}  taro  jiro{Enter}");
    EXPECT_EQ(vk::scanf("%s", name), 1);
    EXPECT_STREQ(name, "taro");

    // 21 bytes typed; the name holds 19 and a two-byte character is not split.
    char guard_before[4] = "AAA";
    char small[20];
    char guard_after[4] = "ZZZ";
    s.type(utf8(u8"abcdefghijklmnopq名前{Enter}"));
    vk::scanf("%s", small);
    EXPECT_STREQ(small, "abcdefghijklmnopq名");
    EXPECT_STREQ(guard_before, "AAA");
    EXPECT_STREQ(guard_after, "ZZZ");

    s.type(utf8(u8"名前{BS}無し{Enter}"));
    vk::scanf("%s", small);
    EXPECT_STREQ(small, "名無し");
}

TEST(LineEditor, CursorKeysDoNotTypeIntoTheLine) {
    vk::TestScreen s;
    char w[8];
    s.type("a{Left}{Up}b{Enter}");
    vk::scanf("%s", w);
    EXPECT_STREQ(w, "ab");
}

// The window's input method composes only while a program waits for a
// line: the line editor says so on the screen, a key loop does not, and
// the window's word that its input method is on holds for that one line.
TEST(LineEditor, TheScreenTellsWhileAProgramWaitsAtATextPrompt) {
    vk::Harness h(VK_BIN_DIR "/platform_probe");
    h.wait();
    vk::Device& d = h.device();
    EXPECT_TRUE(vk::reads_line(d)) << "at its prompt";
    EXPECT_FALSE(vk::input_method_is_on(d));
    vk::input_method_on(d);
    EXPECT_TRUE(vk::input_method_is_on(d));
    h.keys("poll{Enter}");  // a loop that polls for single keys
    h.wait();
    EXPECT_FALSE(vk::reads_line(d)) << "at single keys";
    EXPECT_FALSE(vk::input_method_is_on(d));
    vk::input_method_on(d);
    EXPECT_FALSE(vk::input_method_is_on(d)) << "no prompt to turn it on for";
    h.keys("x");
    h.wait();
    EXPECT_TRUE(vk::reads_line(d)) << "at the prompt again";
    EXPECT_FALSE(vk::input_method_is_on(d)) << "a new prompt, not yet seen by the window";
}

// A tool drawing off-screen has no one to type: a key read is a mistake
// that ends it with the reason, not a wait for ever.
TEST(OffScreen, AKeyReadEndsTheToolWithTheReason) {
    EXPECT_EXIT(
        {
            vk::OffScreen off;
            vk::getch();
        },
        testing::ExitedWithCode(1), "no keyboard to read: this screen is drawn off-screen");
}

// A control key is no part of a typed word: neither an escape nor a bell
// nor a tab reaches the name it is typed into.
TEST(LineEditor, ControlKeysNeverTypeIntoAWord) {
    vk::TestScreen s;
    char w[20];
    s.type(
        std::string("A{Esc}[2J\x01\x07"
                    "B{Tab}C\x7f"
                    "D{Enter}"));
    vk::scanf("%s", w);
    EXPECT_STREQ(w, "A[2JBCD");
    EXPECT_EQ(s.row(1), "A[2JBCD");
    EXPECT_EQ(s.trace(), "") << "no bell";
}

}  // namespace
