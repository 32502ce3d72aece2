// frm6: the size settings dialog (tile width and height, map width and height,
// scale or crop/extend) and the conversion of the whole tile set to a new tile
// size. Opened by the map screen (V, Misc item 3) through frm6_handle.
#pragma once

#include <allegro.h>

#include "ui/func.h"
#include "ui/saved_area.h"

extern Widget frm6_wndw, frm6_obj1, frm6_obj2, frm6_obj3, frm6_obj4, frm6_obj5, frm6_obj6,
    frm6_obj7, frm6_obj8, frm6_obj9, frm6_objA, frm6_objB, frm6_objC, frm6_objD, frm6_objE,
    frm6_objF;
extern SavedArea frm6_bg; // the 350 x 135 screen area at (145, 50) beneath the dialog

// The sizes as the dialog shows them. The dialog edits these; the globals
// tilesize_x/y and mapsize_x/y take them only when it closes, the tile sizes
// together with the conversion of the set (never while images have the old size).
extern int frm6_tilesize_x, frm6_tilesize_y, frm6_mapsize_x, frm6_mapsize_y;

// Runs the dialog until "Done", applies the new sizes, closes it. The caller
// then calls frm1_init and frm1_redraw.
void frm6_handle();

void frm6_init();
void frm6_draw();
void frm6_close();
// One pass of the dialog's loop: 1 once "Done" was clicked or Enter pressed.
int frm6_pass();
// After "Done": convert the set if the tile size changed, take the map size,
// move the view and selection where needed. frm6_handle calls it before close.
void frm6_apply();

// Convert tiles 1..numtiles from old_w x old_h to new_w x new_h, by scaling
// (16.16 nearest neighbour) or by cropping/extending at the top-left corner
// (new pixels index 0). All or nothing: every new image is allocated first;
// on success the old images are released and tilesize_x/y become the new size,
// and 0 is returned; when memory runs out, nothing changes and -1 is returned.
int frm6_resize(int old_w, int old_h, int new_w, int new_h);
int frm6_cropextend(int old_w, int old_h, int new_w, int new_h);
