// The platform layer: the only place that knows the machine. Screens draw into
// the virtual screen and read the pointer, keys and time only through these calls.
// Two implementations: platform_live.cpp (the program, a window through SDL2)
// and tests/scripted_platform.cpp (a person's actions from a script).
#pragma once

#include <allegro.h>

// The 640 x 480, 8-bit picture every screen draws into (a memory bitmap).
extern BITMAP *vscreen;

enum {
    PLAT_OK = 0,
    PLAT_NO_VIDEO = 1, // no graphics mode (no display, or the library would not start)
    PLAT_NO_MOUSE = 2,
};

// Start the library, the picture, the timer, the mouse and the keyboard.
// Returns PLAT_OK or the failure; on failure the library is shut down again.
int plat_open();
// Leave graphics mode and shut the library down (a later plat_open starts afresh).
void plat_close();

// Pointer. Buttons: bit 0 left, bit 1 right.
int plat_mouse_x();
int plat_mouse_y();
int plat_mouse_b();
// Wheel notches turned in the last plat_poll or plat_vsync: positive away from
// the person (up), negative toward (down), 0 when the wheel did not turn.
int plat_mouse_wheel();
void plat_set_mouse_range(int x1, int y1, int x2, int y2);
void plat_position_mouse(int x, int y);
void plat_set_mouse_speed(int xspeed, int yspeed);
// Hide (false) or show (true) the pointer; it is drawn at present time only.
void plat_show_mouse(bool visible);

// Keys: held state of a scan code, and the key buffer (Allegro's readkey values:
// ASCII in the low byte, scan code in the high byte).
bool plat_key(int scancode);
bool plat_keypressed();
int plat_readkey(); // waits (polling) until a key is there
void plat_clear_keybuf();

// Time: every busy loop calls plat_poll once per turn; plat_vsync waits one frame.
void plat_poll();
void plat_vsync();

// A routine run once a turn by plat_poll and plat_vsync (the recovery copy's
// timer). It is told whether input came since it last ran and returns how many
// milliseconds may pass before it must run again, or -1 for none: an idle wait
// then wakes once for it, and never while it asks for nothing. nullptr: none.
typedef int (*PlatTick)(bool input);
void plat_set_tick(PlatTick tick);

// The window's title ("Gridloom", or with the map screen's painting mode after
// it); the scripted platform keeps the last one for the tests.
void plat_set_title(const char *title);

// Present the virtual screen now, changed or not (the live window only; for the
// present benchmark). The scripted platform need not have it.
void plat_present_now();

// Show a palette (6-bit components; values above 63 are masked when shown).
void plat_set_pallete(const RGB *pal);

// The window's close button was pressed; the map screen takes it as KEY_ESC.
// Reading it clears it.
bool plat_take_close_request();

// Which screen is in front, for messages about a test script that ran out.
void plat_set_context(const char *screen_name);
