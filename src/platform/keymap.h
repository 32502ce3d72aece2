// The keyboard as the screens read it: SDL's key events turned into Allegro scan
// codes (KEY_* of allegro.h) and the key buffer values of Allegro's readkey.
// Used by the live platform; needs no window, so the tests link it directly.
#pragma once

#include <SDL_keyboard.h>

// The Allegro scan code of the key at an SDL scancode (a key's place on the
// keyboard, whatever the layout), or 0 for a key the editor has no code for.
int keymap_scancode(SDL_Scancode sc);

// The character a key gives on a US layout with the modifiers in `mods`
// (KMOD_SHIFT, KMOD_CTRL, KMOD_CAPS, KMOD_NUM), as Allegro's readkey reports it
// in its low byte: Backspace 8, Tab 9, Enter 13, Esc 27, Delete 127, Ctrl+letter
// 1..26, keypad digits only with Num Lock; 0 for a key with no character.
int keymap_ascii(int allegro_scancode, unsigned mods);

// A key buffer value: the scan code in the high byte, the character in the low.
inline int keymap_readkey(int allegro_scancode, int ascii)
{
    return (allegro_scancode << 8) | (ascii & 0xff);
}
