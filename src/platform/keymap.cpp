// The key translation of the live platform: one table from SDL scancodes to
// Allegro scan codes, and the characters of the key buffer on a US layout (the
// live platform takes the layout's own character from the desktop when it gives
// one). Called by platform_live.cpp and the key table tests.
#include "platform/keymap.h"

#include <allegro.h>

namespace
{

struct ScanPair {
    SDL_Scancode sdl;
    int allegro;
};

// Keys by their place: SDL's scancodes are the USB keyboard's, Allegro's those
// of the PC keyboard it grew up with. Both keypads keep their own codes, as the
// keypad keys do in Allegro whatever Num Lock says.
constexpr ScanPair SCAN_TABLE[] = {
    {SDL_SCANCODE_A, KEY_A},
    {SDL_SCANCODE_B, KEY_B},
    {SDL_SCANCODE_C, KEY_C},
    {SDL_SCANCODE_D, KEY_D},
    {SDL_SCANCODE_E, KEY_E},
    {SDL_SCANCODE_F, KEY_F},
    {SDL_SCANCODE_G, KEY_G},
    {SDL_SCANCODE_H, KEY_H},
    {SDL_SCANCODE_I, KEY_I},
    {SDL_SCANCODE_J, KEY_J},
    {SDL_SCANCODE_K, KEY_K},
    {SDL_SCANCODE_L, KEY_L},
    {SDL_SCANCODE_M, KEY_M},
    {SDL_SCANCODE_N, KEY_N},
    {SDL_SCANCODE_O, KEY_O},
    {SDL_SCANCODE_P, KEY_P},
    {SDL_SCANCODE_Q, KEY_Q},
    {SDL_SCANCODE_R, KEY_R},
    {SDL_SCANCODE_S, KEY_S},
    {SDL_SCANCODE_T, KEY_T},
    {SDL_SCANCODE_U, KEY_U},
    {SDL_SCANCODE_V, KEY_V},
    {SDL_SCANCODE_W, KEY_W},
    {SDL_SCANCODE_X, KEY_X},
    {SDL_SCANCODE_Y, KEY_Y},
    {SDL_SCANCODE_Z, KEY_Z},
    {SDL_SCANCODE_1, KEY_1},
    {SDL_SCANCODE_2, KEY_2},
    {SDL_SCANCODE_3, KEY_3},
    {SDL_SCANCODE_4, KEY_4},
    {SDL_SCANCODE_5, KEY_5},
    {SDL_SCANCODE_6, KEY_6},
    {SDL_SCANCODE_7, KEY_7},
    {SDL_SCANCODE_8, KEY_8},
    {SDL_SCANCODE_9, KEY_9},
    {SDL_SCANCODE_0, KEY_0},
    {SDL_SCANCODE_RETURN, KEY_ENTER},
    {SDL_SCANCODE_ESCAPE, KEY_ESC},
    {SDL_SCANCODE_BACKSPACE, KEY_BACKSPACE},
    {SDL_SCANCODE_TAB, KEY_TAB},
    {SDL_SCANCODE_SPACE, KEY_SPACE},
    {SDL_SCANCODE_MINUS, KEY_MINUS},
    {SDL_SCANCODE_EQUALS, KEY_EQUALS},
    {SDL_SCANCODE_LEFTBRACKET, KEY_OPENBRACE},
    {SDL_SCANCODE_RIGHTBRACKET, KEY_CLOSEBRACE},
    {SDL_SCANCODE_BACKSLASH, KEY_BACKSLASH},
    {SDL_SCANCODE_NONUSHASH, KEY_BACKSLASH},
    {SDL_SCANCODE_SEMICOLON, KEY_COLON},
    {SDL_SCANCODE_APOSTROPHE, KEY_QUOTE},
    {SDL_SCANCODE_GRAVE, KEY_TILDE},
    {SDL_SCANCODE_COMMA, KEY_COMMA},
    {SDL_SCANCODE_PERIOD, KEY_STOP},
    {SDL_SCANCODE_SLASH, KEY_SLASH},
    {SDL_SCANCODE_NONUSBACKSLASH, KEY_BACKSLASH2},
    {SDL_SCANCODE_CAPSLOCK, KEY_CAPSLOCK},
    {SDL_SCANCODE_F1, KEY_F1},
    {SDL_SCANCODE_F2, KEY_F2},
    {SDL_SCANCODE_F3, KEY_F3},
    {SDL_SCANCODE_F4, KEY_F4},
    {SDL_SCANCODE_F5, KEY_F5},
    {SDL_SCANCODE_F6, KEY_F6},
    {SDL_SCANCODE_F7, KEY_F7},
    {SDL_SCANCODE_F8, KEY_F8},
    {SDL_SCANCODE_F9, KEY_F9},
    {SDL_SCANCODE_F10, KEY_F10},
    {SDL_SCANCODE_F11, KEY_F11},
    {SDL_SCANCODE_F12, KEY_F12},
    {SDL_SCANCODE_PRINTSCREEN, KEY_PRTSCR},
    {SDL_SCANCODE_SCROLLLOCK, KEY_SCRLOCK},
    {SDL_SCANCODE_PAUSE, KEY_PAUSE},
    {SDL_SCANCODE_INSERT, KEY_INSERT},
    {SDL_SCANCODE_HOME, KEY_HOME},
    {SDL_SCANCODE_PAGEUP, KEY_PGUP},
    {SDL_SCANCODE_DELETE, KEY_DEL},
    {SDL_SCANCODE_END, KEY_END},
    {SDL_SCANCODE_PAGEDOWN, KEY_PGDN},
    {SDL_SCANCODE_RIGHT, KEY_RIGHT},
    {SDL_SCANCODE_LEFT, KEY_LEFT},
    {SDL_SCANCODE_DOWN, KEY_DOWN},
    {SDL_SCANCODE_UP, KEY_UP},
    {SDL_SCANCODE_NUMLOCKCLEAR, KEY_NUMLOCK},
    {SDL_SCANCODE_KP_DIVIDE, KEY_SLASH_PAD},
    {SDL_SCANCODE_KP_MULTIPLY, KEY_ASTERISK},
    {SDL_SCANCODE_KP_MINUS, KEY_MINUS_PAD},
    {SDL_SCANCODE_KP_PLUS, KEY_PLUS_PAD},
    {SDL_SCANCODE_KP_ENTER, KEY_ENTER_PAD},
    {SDL_SCANCODE_KP_1, KEY_1_PAD},
    {SDL_SCANCODE_KP_2, KEY_2_PAD},
    {SDL_SCANCODE_KP_3, KEY_3_PAD},
    {SDL_SCANCODE_KP_4, KEY_4_PAD},
    {SDL_SCANCODE_KP_5, KEY_5_PAD},
    {SDL_SCANCODE_KP_6, KEY_6_PAD},
    {SDL_SCANCODE_KP_7, KEY_7_PAD},
    {SDL_SCANCODE_KP_8, KEY_8_PAD},
    {SDL_SCANCODE_KP_9, KEY_9_PAD},
    {SDL_SCANCODE_KP_0, KEY_0_PAD},
    {SDL_SCANCODE_KP_PERIOD, KEY_DEL_PAD},
    {SDL_SCANCODE_KP_EQUALS, KEY_EQUALS_PAD},
    {SDL_SCANCODE_APPLICATION, KEY_MENU},
    {SDL_SCANCODE_INTERNATIONAL1, KEY_ABNT_C1},
    {SDL_SCANCODE_INTERNATIONAL2, KEY_KANA},
    {SDL_SCANCODE_INTERNATIONAL3, KEY_YEN},
    {SDL_SCANCODE_INTERNATIONAL4, KEY_CONVERT},
    {SDL_SCANCODE_INTERNATIONAL5, KEY_NOCONVERT},
    {SDL_SCANCODE_LCTRL, KEY_LCONTROL},
    {SDL_SCANCODE_LSHIFT, KEY_LSHIFT},
    {SDL_SCANCODE_LALT, KEY_ALT},
    {SDL_SCANCODE_LGUI, KEY_LWIN},
    {SDL_SCANCODE_RCTRL, KEY_RCONTROL},
    {SDL_SCANCODE_RSHIFT, KEY_RSHIFT},
    {SDL_SCANCODE_RALT, KEY_ALTGR},
    {SDL_SCANCODE_RGUI, KEY_RWIN},
};

struct CharKey {
    int allegro;
    char plain, shifted;
};

// Keys that give the same character whatever Num Lock says (letters and the
// number keypad are worked out below).
constexpr CharKey CHAR_TABLE[] = {
    {KEY_1, '1', '!'},           {KEY_2, '2', '@'},          {KEY_3, '3', '#'},
    {KEY_4, '4', '$'},           {KEY_5, '5', '%'},          {KEY_6, '6', '^'},
    {KEY_7, '7', '&'},           {KEY_8, '8', '*'},          {KEY_9, '9', '('},
    {KEY_0, '0', ')'},           {KEY_MINUS, '-', '_'},      {KEY_EQUALS, '=', '+'},
    {KEY_OPENBRACE, '[', '{'},   {KEY_CLOSEBRACE, ']', '}'}, {KEY_BACKSLASH, '\\', '|'},
    {KEY_BACKSLASH2, '\\', '|'}, {KEY_COLON, ';', ':'},      {KEY_QUOTE, '\'', '"'},
    {KEY_TILDE, '`', '~'},       {KEY_COMMA, ',', '<'},      {KEY_STOP, '.', '>'},
    {KEY_SLASH, '/', '?'},       {KEY_SPACE, ' ', ' '},      {KEY_TAB, 9, 9},
    {KEY_ENTER, 13, 13},         {KEY_ENTER_PAD, 13, 13},    {KEY_BACKSPACE, 8, 8},
    {KEY_ESC, 27, 27},           {KEY_DEL, 127, 127},        {KEY_SLASH_PAD, '/', '/'},
    {KEY_ASTERISK, '*', '*'},    {KEY_MINUS_PAD, '-', '-'},  {KEY_PLUS_PAD, '+', '+'},
    {KEY_EQUALS_PAD, '=', '='},
};

// With Num Lock on (and Shift up) the number keypad gives digits and '.'; else
// it is the cursor block, which has no characters.
int keypad_digit(int allegro)
{
    if (allegro >= KEY_0_PAD && allegro <= KEY_9_PAD)
        return '0' + (allegro - KEY_0_PAD);
    if (allegro == KEY_DEL_PAD)
        return '.';
    return 0;
}

// Control with a character, as X has always given it: '@'..'~' and space to
// 0..31, and the old terminal meanings of the digits 2 to 8 and '/'.
int with_control(int c)
{
    if ((c >= '@' && c < 127) || c == ' ')
        return c & 0x1f;
    if (c == '2')
        return 0;
    if (c >= '3' && c <= '7')
        return c - ('3' - 27);
    if (c == '8')
        return 127;
    if (c == '/')
        return '_' & 0x1f;
    return c;
}

} // namespace

int keymap_scancode(SDL_Scancode sc)
{
    for (const ScanPair &p : SCAN_TABLE)
        if (p.sdl == sc)
            return p.allegro;
    return 0;
}

int keymap_ascii(int allegro, unsigned mods)
{
    bool shift = (mods & KMOD_SHIFT) != 0;
    int c = 0;
    if (allegro >= KEY_A && allegro <= KEY_Z) {
        bool upper = shift != ((mods & KMOD_CAPS) != 0);
        c = (upper ? 'A' : 'a') + (allegro - KEY_A);
    } else if (keypad_digit(allegro)) {
        bool num = (mods & KMOD_NUM) != 0;
        c = num != shift ? keypad_digit(allegro) : 0;
    } else {
        for (const CharKey &k : CHAR_TABLE)
            if (k.allegro == allegro)
                c = shift ? k.shifted : k.plain;
    }
    if (c && (mods & KMOD_CTRL))
        c = with_control(c);
    return c;
}
