// frm5: the tile set. The tile set browser (walk the set, choose the current
// tile, insert, delete, goto, edit, load and save), its tile copy dialog, and
// the tile list file routines the browser and the map screen call.
#pragma once

#include <allegro.h>

#include "ui/func.h"

// --- tile list files (frm5.cpp) ------------------------------------------

// 0, or -1 after showing "Unable To Load Tile List File!" / "Invalid Tile List
// File!"; the tile set is unchanged on failure.
int frm5_loadtile(const char *path);
// 0, or non-zero when the file cannot be written or the set holds more tiles
// than a tile list file can (nothing is written then). Shows no message.
int frm5_savetile(const char *path);
// Shown by a save command, instead of writing, when the set holds too many tiles.
// Returns true when it showed the message.
bool frm5_refuse_too_many();

// --- the browser (frm5_browser.cpp) --------------------------------------

extern Widget frm5_wndw; // x 80..560; its height follows tilesize_y
extern Widget frm5_obj1, frm5_obj2, frm5_obj3, frm5_obj4, frm5_obj5, frm5_obj6, frm5_obj7,
    frm5_obj8, frm5_obj9, frm5_objA;

// Runs the browser until "Done"; the caller re-inits and repaints.
void frm5_handle();
void frm5_init();
void frm5_draw();
void frm5_redraw();
void frm5_tiledraw();
void frm5_close();
// One pass of the browser's loop: true when "Done" fired (the rest of the pass
// has still run). frm5_handle runs passes after init and draw.
bool frm5_pass();
// The tile copy dialog over the browser; the browser re-inits and repaints after.
void frm5_copy();

// The table operations behind "Ins" and "Del", without their questions.
enum Frm5Change {
    FRM5_DONE = 0,
    FRM5_FULL,      // already 4096 tiles
    FRM5_NO_MEMORY, // the blank tile could not be allocated
    FRM5_ONLY_TILE, // the last remaining tile cannot go
};
// A blank tile (every pixel 0) at curtile, or after it when curtile is the last;
// the blank tile becomes current. On failure the set is as it was.
Frm5Change frm5_insert_blank();
// Removes curtile; the later tiles move down one number. curtile stays, or
// drops by one when the last tile went.
Frm5Change frm5_delete_current();
