// SDL's key and text events become the old keys, as both readers see them.
#include "platform/viewer/keymap.h"
#include "platform/viewer/text_input.h"

#include <gtest/gtest.h>

#include "platform/console.h"
#include "platform/harness/harness.h"
#include "tests/support/utf8.h"

namespace vk::viewer {
namespace {

SDL_KeyboardEvent key_event(SDL_Scancode sc, Uint16 mod = KMOD_NONE) {
    SDL_KeyboardEvent e{};
    e.type = SDL_KEYDOWN;
    e.state = SDL_PRESSED;
    e.keysym.scancode = sc;
    e.keysym.sym = SDL_GetKeyFromScancode(sc);
    e.keysym.mod = mod;
    return e;
}

struct Case {
    const char* what;
    std::vector<Key> keys;
    uint16_t code;  // pc98key(0)
    int ch;         // getch
};

// Every key goes through the screen's queue and comes out of the readers.
void expect_read(const Case& c) {
    TestScreen screen;
    ASSERT_EQ(c.keys.size(), 1u) << c.what;
    push_key(screen.device(), c.keys[0]);
    push_key(screen.device(), c.keys[0]);
    EXPECT_EQ(pc98key(0), c.code) << c.what;
    EXPECT_EQ(getch(), c.ch) << c.what;
}

TEST(KeyMap, NamedKeysArrowsAndKeypadGiveTheOldCodes) {
    KeyMap map;
    const Case cases[] = {
        {"Esc", map.key_down(key_event(SDL_SCANCODE_ESCAPE)), 0x001B, 0x1B},
        {"Enter", map.key_down(key_event(SDL_SCANCODE_RETURN)), 0x1C0D, 0x0D},
        {"keypad Enter", map.key_down(key_event(SDL_SCANCODE_KP_ENTER)), 0x1C0D, 0x0D},
        {"Backspace", map.key_down(key_event(SDL_SCANCODE_BACKSPACE)), 0x0E08, 0x08},
        {"Tab", map.key_down(key_event(SDL_SCANCODE_TAB)), 0x0F09, 0x09},
        {"Up", map.key_down(key_event(SDL_SCANCODE_UP)), 0x3A00, 0x0B},
        {"Down", map.key_down(key_event(SDL_SCANCODE_DOWN)), 0x3D00, 0x0A},
        {"Left", map.key_down(key_event(SDL_SCANCODE_LEFT)), 0x3B00, 0x08},
        {"Right", map.key_down(key_event(SDL_SCANCODE_RIGHT)), 0x3C00, 0x0C},
        {"keypad 8, NumLock off", map.key_down(key_event(SDL_SCANCODE_KP_8)), 0x4338, '8'},
        {"keypad 2, NumLock on", map.key_down(key_event(SDL_SCANCODE_KP_2, KMOD_NUM)), 0x4B32, '2'},
        {"keypad 0", map.key_down(key_event(SDL_SCANCODE_KP_0)), 0x4E30, '0'},
        {"keypad .", map.key_down(key_event(SDL_SCANCODE_KP_PERIOD)), 0x502E, '.'},
        {"keypad *", map.key_down(key_event(SDL_SCANCODE_KP_MULTIPLY)), 0x452A, '*'},
        {"letter", map.text("a"), 0x1D61, 'a'},
        {"capital", map.text("Q"), 0x1051, 'Q'},
        {"digit", map.text("5"), 0x0535, '5'},
        {"blank", map.text(" "), 0x3420, ' '},
        {"@ has its own key", map.text("@"), 0x1A40, '@'},
        {"shifted 1", map.text("!"), 0x0121, '!'},
    };
    for (const Case& c : cases) expect_read(c);
}

// The old keypad's scan codes run 0x40 to 0x50 in its own order, each key
// apart from the main keyboard's key of the same character.
TEST(KeyMap, EveryKeypadKeyHasItsOwnScanCodeInTheKeypadsOrder) {
    KeyMap map;
    const SDL_Scancode pad[] = {
        SDL_SCANCODE_KP_MINUS,  SDL_SCANCODE_KP_DIVIDE,   SDL_SCANCODE_KP_7, SDL_SCANCODE_KP_8,
        SDL_SCANCODE_KP_9,      SDL_SCANCODE_KP_MULTIPLY, SDL_SCANCODE_KP_4, SDL_SCANCODE_KP_5,
        SDL_SCANCODE_KP_6,      SDL_SCANCODE_KP_PLUS,     SDL_SCANCODE_KP_1, SDL_SCANCODE_KP_2,
        SDL_SCANCODE_KP_3,      SDL_SCANCODE_KP_EQUALS,   SDL_SCANCODE_KP_0, SDL_SCANCODE_KP_COMMA,
        SDL_SCANCODE_KP_PERIOD,
    };
    const char chars[] = "-/789*456+123=0,.";
    for (int i = 0; i < 17; ++i) {
        const std::string what = std::string("keypad ") + chars[i];
        expect_read({what.c_str(), map.key_down(key_event(pad[i])), static_cast<uint16_t>((0x40 + i) << 8 | chars[i]),
                     chars[i]});
    }
}

TEST(KeyMap, PrintableKeysComeOnlyFromTheirText) {
    KeyMap map;
    for (SDL_Scancode sc : {SDL_SCANCODE_A, SDL_SCANCODE_5, SDL_SCANCODE_SPACE, SDL_SCANCODE_F1})
        EXPECT_TRUE(map.key_down(key_event(sc)).empty()) << SDL_GetScancodeName(sc);
    // Control combinations (and Alt+Enter, the window's own) type nothing.
    EXPECT_TRUE(map.key_down(key_event(SDL_SCANCODE_RETURN, KMOD_LALT)).empty());
    EXPECT_TRUE(map.key_down(key_event(SDL_SCANCODE_KP_8, KMOD_LCTRL)).empty());
}

TEST(KeyMap, KeypadDigitIsOneKeyWhenNumLockAlsoSendsItsText) {
    KeyMap map;
    EXPECT_EQ(map.key_down(key_event(SDL_SCANCODE_KP_4, KMOD_NUM)).size(), 1u);
    EXPECT_TRUE(map.text("4").empty());
    // ...but the same digit typed on the main keys right after is a key.
    const auto again = map.text("4");
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].code, 0x0434);
    // A keypad key followed by other text keeps that text.
    map.key_down(key_event(SDL_SCANCODE_KP_4));
    EXPECT_EQ(map.text("x").size(), 1u);
}

TEST(KeyMap, TypedJapaneseArrivesAsAKeyACharacterInOrder) {
    KeyMap map;
    const auto keys = map.text(reinterpret_cast<const char*>(u8"あｱ漢"));
    const uint8_t lead[] = {0x82, 0xB1, 0x8A}, trail[] = {0xA0, 0, 0xBF};
    ASSERT_EQ(keys.size(), std::size(lead));
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(keys[i].ch, lead[i]) << i;
        EXPECT_EQ(keys[i].code, lead[i]) << i;  // no key of its own: scan code 0
        EXPECT_EQ(keys[i].trail, trail[i]) << i;
    }
}

// A committed character Shift-JIS cannot hold is not typed; the rest is, in order.
TEST(KeyMap, ACharacterShiftJisCannotHoldIsRefusedAndTheRestTyped) {
    KeyMap map;
    bool refused = false;
    const auto keys = map.text(utf8(u8"日😀本").c_str(), &refused);
    EXPECT_TRUE(refused);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].ch << 8 | keys[0].trail, 0x93FA);
    EXPECT_EQ(keys[1].ch << 8 | keys[1].trail, 0x967B);
    map.text("ab", &refused);
    EXPECT_FALSE(refused);
}

// With the input method off, X11 gives a key press's text only in its X
// event, before the key's own event: the keysym with Shift and the locks
// applied, as a character.
TEST(KeyMap, AKeysymIsTheCharacterItTypes) {
    const struct {
        uint32_t keysym;
        const char8_t* text;
        const char* what;
    } cases[] = {
        {0x61, u8"a", "a letter"},
        {0x2A, u8"*", "Shift+8, or Shift+: on a Japanese keyboard"},
        {0x20, u8" ", "the blank"},
        {0xE9, u8"é", "the rest of Latin-1"},
        {0x4B1, u8"ｱ", "a kana keyboard's key: the half-width katakana"},
        {0x4DF, u8"ﾟ", "the last of them"},
        {0x1003042, u8"あ", "any other character"},
        {0x101F600, u8"😀", "one Shift-JIS cannot hold, refused later"},
        {0xFFB8, u8"", "the keypad's 8, which comes as its key event"},
        {0xFF0D, u8"", "Return"},
        {0xFFE1, u8"", "Shift"},
        {0xFF1B, u8"", "Esc"},
    };
    for (const auto& c : cases) EXPECT_EQ(keysym_text(c.keysym), utf8(c.text)) << c.what;
    // Its text is never taken for the keypad's duplicate: the X event of the
    // next key comes before that key's own event.
    KeyMap map;
    map.key_down(key_event(SDL_SCANCODE_KP_4, KMOD_NUM));
    EXPECT_EQ(map.key_text("4").size(), 1u);
}

// While a word is composed its keys are the input method's. A key SDL
// hands on as well (the input method answered too late) is not typed, nor
// its text, which comes right after it for keys of a character only: the
// commit that may come after another key is typed.
TEST(KeyMap, WhileAWordIsComposedAKeyHandedOnIsNotTyped) {
    const struct {
        const char* what;
        SDL_Scancode sc;
        SDL_Keycode sym;
        Uint16 mod;
        const char* text;  // what SDL sends after it, if anything
    } cases[] = {
        {"a letter", SDL_SCANCODE_A, SDLK_a, KMOD_NONE, "a"},
        {"a capital", SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT, "A"},
        {"the blank", SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_NONE, " "},
        {"the keypad's 8 with NumLock", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM, "8"},
        {"the keypad's up, NumLock off", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NONE, nullptr},
        {"Ctrl+a", SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL, nullptr},
        {"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, nullptr},
        {"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE, nullptr},
        {"Shift", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT, nullptr},
        {"F7", SDL_SCANCODE_F7, SDLK_F7, KMOD_NONE, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        KeyMap map;
        SDL_KeyboardEvent e = key_event(c.sc, c.mod);
        e.keysym.sym = c.sym;
        EXPECT_TRUE(map.key_down(e, true).empty());
        if (c.text) {
            EXPECT_TRUE(map.text(c.text).empty()) << "its text was typed";
        }
        EXPECT_EQ(map.text(utf8(u8"日本").c_str()).size(), 2u) << "the commit was not typed";
    }
}

// The window's own keys, which no program reads.
TEST(KeyMap, TheWindowKeepsF9F11F12AndAltEnter) {
    struct Own {
        SDL_Scancode sc;
        Uint16 mod;
        WindowKey want;
    };
    const Own cases[] = {
        {SDL_SCANCODE_F11, KMOD_NONE, WindowKey::full_screen},
        {SDL_SCANCODE_RETURN, KMOD_LALT, WindowKey::full_screen},
        {SDL_SCANCODE_KP_ENTER, KMOD_RALT, WindowKey::full_screen},
        {SDL_SCANCODE_F9, KMOD_NONE, WindowKey::mute},
        {SDL_SCANCODE_F12, KMOD_NONE, WindowKey::screenshot},
        {SDL_SCANCODE_RETURN, KMOD_NONE, WindowKey::none},
        {SDL_SCANCODE_F10, KMOD_NONE, WindowKey::none},
        {SDL_SCANCODE_A, KMOD_LALT, WindowKey::none},
    };
    KeyMap map;
    for (const Own& c : cases) {
        const SDL_KeyboardEvent e = key_event(c.sc, c.mod);
        EXPECT_EQ(window_key(e.keysym), c.want) << SDL_GetScancodeName(c.sc) << " with " << c.mod;
        if (c.want != WindowKey::none) {
            EXPECT_TRUE(map.key_down(e).empty()) << "the program gets it too";
        }
    }
}

}  // namespace
}  // namespace vk::viewer
