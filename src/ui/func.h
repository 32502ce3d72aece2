// The shared routines every screen draws and reads its controls with: bevelled
// boxes, the click and key tests, the message box, the two entry fields, and the
// tile image helpers. Screens call these; they call only the platform layer.
#pragma once

#include <allegro.h>
#include <string>

#include "model/state.h"
#include "model/tiles.h"

// A widget record: inclusive screen rectangle and a caption ("" for none).
struct Widget {
    int x1, y1, x2, y2;
    const char *caption;
};

// Boxes on the screen (pointer hidden while drawing) or on a given bitmap.
void drawbox_up(int x1, int y1, int x2, int y2, const char *caption);
void drawbox_down(int x1, int y1, int x2, int y2, const char *caption);
void spec_drawbox_up(int x1, int y1, int x2, int y2, const char *caption, BITMAP *bmp);
void spec_drawbox_down(int x1, int y1, int x2, int y2, const char *caption, BITMAP *bmp);

// 1 when the button was pressed over the rectangle and has been released.
int clicked(int x1, int y1, int x2, int y2, int button, const char *caption);
// 1 when the key was down and has been released; a rectangle (x1, x2 non-zero)
// is shown pressed meanwhile, and keyhit also moves the pointer to its centre.
int keyhit(int x1, int y1, int x2, int y2, int keycode, const char *caption);
int skeyhit(int x1, int y1, int x2, int y2, int keycode, const char *caption);

// Widget-record forms of the same calls.
inline void drawbox_up(const Widget &w) { drawbox_up(w.x1, w.y1, w.x2, w.y2, w.caption); }
inline void drawbox_down(const Widget &w) { drawbox_down(w.x1, w.y1, w.x2, w.y2, w.caption); }
inline int clicked(const Widget &w) { return clicked(w.x1, w.y1, w.x2, w.y2, 1, w.caption); }
inline int keyhit(const Widget &w, int keycode) { return keyhit(w.x1, w.y1, w.x2, w.y2, keycode, w.caption); }

// Confines the pointer to the rectangle of the screen now in front and keeps it
// in the mouserange_ globals, which clicked restores after every press.
void set_screen_range(int x1, int y1, int x2, int y2);

// Returns 1 (first button or Enter) or 2 (second button or Esc; two buttons only);
// a "Yes"/"No" box also takes Y for "Yes" and N for "No".
int msg_box(const char *message, const char *caption1, const char *caption2);

// One-line entry fields; return the text typed, or "" on Escape.
std::string get_numstr(int x, int y, int colour, int maxlen);
std::string get_input(int x, int y, int colour, int maxlen);
// get_input that tells its two empty answers apart: false on Escape (text left
// as it was), true on Enter with what was typed, which may be "".
bool get_input_or_esc(int x, int y, int colour, int maxlen, std::string &text);
// After an entry field: wait, polling, until Enter, keypad Enter and Esc are all
// up. readkey gives the ending key at its press while it stays held for the rest
// of it (130-320 ms), and the screen's next pass would take it again as its own
// "Done" or "Cncl". Empties the key buffer at the end.
void wait_entry_keys_up();

// Tile images of the current size on bitmaps (the allocators: model/tiles.h).
void draw_tile(int x, int y, const unsigned char *tile, BITMAP *dest);
BITMAP *tile2bitmap(const unsigned char *tile);
// A new tile image from the bitmap's top-left tile; nullptr when memory runs out.
TILE bitmap2tile(BITMAP *bmp);
