// Tests of the live platform's key translation, without a window: SDL scancodes
// to Allegro scan codes, and the key buffer values Allegro's readkey gives.
#include "platform/keymap.h"

#include <allegro.h>
#include <gtest/gtest.h>
#include <map>

namespace
{

// Both sides name a key by its place on the keyboard, not by the character it types, so no
// keyboard layout is needed for these tests.
struct ScanCase {
    SDL_Scancode sdl;
    int allegro;
};

// Every key a screen reads by its scan code, and the ones the key buffer needs.
const ScanCase SCAN_CASES[] = {
    {SDL_SCANCODE_A, KEY_A},
    {SDL_SCANCODE_Z, KEY_Z},
    {SDL_SCANCODE_0, KEY_0},
    {SDL_SCANCODE_1, KEY_1},
    {SDL_SCANCODE_9, KEY_9},
    {SDL_SCANCODE_ESCAPE, KEY_ESC},
    {SDL_SCANCODE_RETURN, KEY_ENTER},
    {SDL_SCANCODE_KP_ENTER, KEY_ENTER_PAD},
    {SDL_SCANCODE_SPACE, KEY_SPACE},
    {SDL_SCANCODE_BACKSPACE, KEY_BACKSPACE},
    {SDL_SCANCODE_SLASH, KEY_SLASH},
    {SDL_SCANCODE_LEFTBRACKET, KEY_OPENBRACE},
    {SDL_SCANCODE_RIGHTBRACKET, KEY_CLOSEBRACE},
    {SDL_SCANCODE_SEMICOLON, KEY_COLON},
    {SDL_SCANCODE_PERIOD, KEY_STOP},
    {SDL_SCANCODE_INSERT, KEY_INSERT},
    {SDL_SCANCODE_DELETE, KEY_DEL},
    {SDL_SCANCODE_HOME, KEY_HOME},
    {SDL_SCANCODE_END, KEY_END},
    {SDL_SCANCODE_PAGEUP, KEY_PGUP},
    {SDL_SCANCODE_PAGEDOWN, KEY_PGDN},
    {SDL_SCANCODE_UP, KEY_UP},
    {SDL_SCANCODE_DOWN, KEY_DOWN},
    {SDL_SCANCODE_LEFT, KEY_LEFT},
    {SDL_SCANCODE_RIGHT, KEY_RIGHT},
    {SDL_SCANCODE_F1, KEY_F1},
    {SDL_SCANCODE_F5, KEY_F5},
    {SDL_SCANCODE_F12, KEY_F12},
    {SDL_SCANCODE_LSHIFT, KEY_LSHIFT},
    {SDL_SCANCODE_RSHIFT, KEY_RSHIFT},
    {SDL_SCANCODE_LCTRL, KEY_LCONTROL},
    {SDL_SCANCODE_RCTRL, KEY_RCONTROL},
    {SDL_SCANCODE_LALT, KEY_ALT},
    {SDL_SCANCODE_RALT, KEY_ALTGR},
    {SDL_SCANCODE_KP_MINUS, KEY_MINUS_PAD},
    {SDL_SCANCODE_KP_PLUS, KEY_PLUS_PAD},
    {SDL_SCANCODE_KP_DIVIDE, KEY_SLASH_PAD},
    {SDL_SCANCODE_KP_MULTIPLY, KEY_ASTERISK},
    {SDL_SCANCODE_KP_0, KEY_0_PAD},
    {SDL_SCANCODE_KP_7, KEY_7_PAD},
    {SDL_SCANCODE_KP_PERIOD, KEY_DEL_PAD},
    {SDL_SCANCODE_NONUSBACKSLASH, KEY_BACKSLASH2},
    {SDL_SCANCODE_CAPSLOCK, KEY_CAPSLOCK},
    {SDL_SCANCODE_NUMLOCKCLEAR, KEY_NUMLOCK},
};

TEST(KeymapScancode, KeysMapToTheirAllegroCodes)
{
    for (const ScanCase &c : SCAN_CASES)
        EXPECT_EQ(keymap_scancode(c.sdl), c.allegro) << "SDL scancode " << c.sdl;
}

TEST(KeymapScancode, KeysWithoutACodeGiveNone)
{
    // 0 means no key. Allegro has function keys up to F12 only, so F24 has nothing to map to.
    EXPECT_EQ(keymap_scancode(SDL_SCANCODE_UNKNOWN), 0);
    EXPECT_EQ(keymap_scancode(SDL_SCANCODE_AUDIOPLAY), 0);
    EXPECT_EQ(keymap_scancode(SDL_SCANCODE_F24), 0);
}

// A key of one place has one code: only the UK '#' key shares the backslash's
// (on most keyboards the two are the same key).
TEST(KeymapScancode, NoTwoPlacesShareACode)
{
    // Maps an Allegro code to the first SDL scancode that produced it.
    std::map<int, int> first;
    // Runs through the whole range, including numbers that SDL gives no name, so the translation
    // must cope with those as well.
    for (int sc = 0; sc < SDL_NUM_SCANCODES; sc++) {
        int code = keymap_scancode(static_cast<SDL_Scancode>(sc));
        // Allegro's key array has KEY_MAX entries, so a code outside these bounds would index past
        // it. The assertion ends the test at the first such code.
        ASSERT_GE(code, 0);
        ASSERT_LT(code, KEY_MAX);
        // 0 is shared by the many keys without a code, and the backslash code by the one permitted
        // pair, so neither can take part in the comparison.
        if (!code || code == KEY_BACKSLASH)
            continue;
        // emplace leaves an existing entry as it is, so on a clash the iterator points to the
        // earlier scancode and the message can name both.
        auto [it, fresh] = first.emplace(code, sc);
        EXPECT_TRUE(fresh) << "scancodes " << it->second << " and " << sc << " both give " << code;
    }
    EXPECT_EQ(keymap_scancode(SDL_SCANCODE_NONUSHASH), KEY_BACKSLASH);
}

// mods is a mask of SDL modifier bits. An ascii value of 0 means that the key gives no character;
// it may still have a scan code.
struct AsciiCase {
    int allegro;
    unsigned mods;
    int ascii;
};

// Caps Lock and Shift cancel out for letters. Ctrl gives a letter's place in the alphabet, with or
// without Shift: C is 3 and Z is 26. Keypad digits and the point need Num Lock, and 1 with Shift
// held as well gives 0 again, while plus on the keypad ignores Shift. Enter stays 13 under Ctrl.
const AsciiCase ASCII_CASES[] = {
    {KEY_A, 0, 'a'},
    {KEY_A, KMOD_LSHIFT, 'A'},
    {KEY_Z, KMOD_RSHIFT, 'Z'},
    {KEY_A, KMOD_CAPS, 'A'},
    {KEY_A, KMOD_CAPS | KMOD_LSHIFT, 'a'},
    {KEY_A, KMOD_LCTRL, 1},
    {KEY_Z, KMOD_RCTRL, 26},
    {KEY_C, KMOD_LCTRL | KMOD_LSHIFT, 3},
    {KEY_1, 0, '1'},
    {KEY_0, 0, '0'},
    {KEY_1, KMOD_LSHIFT, '!'},
    {KEY_MINUS, 0, '-'},
    {KEY_MINUS, KMOD_LSHIFT, '_'},
    {KEY_STOP, 0, '.'},
    {KEY_SLASH, 0, '/'},
    {KEY_SLASH, KMOD_LSHIFT, '?'},
    {KEY_BACKSLASH, 0, '\\'},
    {KEY_COLON, KMOD_LSHIFT, ':'},
    {KEY_SPACE, 0, ' '},
    {KEY_SPACE, KMOD_LSHIFT, ' '},
    {KEY_BACKSPACE, 0, 8},
    {KEY_TAB, 0, 9},
    {KEY_ENTER, 0, 13},
    {KEY_ENTER, KMOD_LCTRL, 13},
    {KEY_ENTER_PAD, 0, 13},
    {KEY_ESC, 0, 27},
    {KEY_DEL, 0, 127},
    {KEY_MINUS_PAD, 0, '-'},
    {KEY_PLUS_PAD, 0, '+'},
    {KEY_PLUS_PAD, KMOD_LSHIFT, '+'},
    {KEY_SLASH_PAD, 0, '/'},
    {KEY_ASTERISK, 0, '*'},
    {KEY_1_PAD, KMOD_NUM, '1'},
    {KEY_0_PAD, KMOD_NUM, '0'},
    {KEY_DEL_PAD, KMOD_NUM, '.'},
    {KEY_1_PAD, 0, 0},
    {KEY_DEL_PAD, 0, 0},
    {KEY_1_PAD, KMOD_NUM | KMOD_LSHIFT, 0},
    {KEY_INSERT, 0, 0},
    {KEY_HOME, 0, 0},
    {KEY_F1, 0, 0},
    {KEY_F12, KMOD_LSHIFT, 0},
    {KEY_UP, 0, 0},
    {KEY_LSHIFT, KMOD_LSHIFT, 0},
    {KEY_LCONTROL, KMOD_LCTRL, 0},
};

TEST(KeymapAscii, CharactersAsReadkeyGivesThem)
{
    // The table has no names for its rows, so a failure prints the scan code and the modifier mask
    // as numbers to find the row by.
    for (const AsciiCase &c : ASCII_CASES)
        EXPECT_EQ(keymap_ascii(c.allegro, c.mods), c.ascii)
            << "scan code " << c.allegro << ", modifiers " << c.mods;
}

} // namespace
