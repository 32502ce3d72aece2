// frm3: the tile image editor, the magnified pixel editor of the current tile
// (frm3.cpp), with the PCX import into the tile and the export of it
// (frm3_pcx.cpp).
// Opened by the map screen (E) and by the tile set browser (Edit).
#pragma once

#include <allegro.h>
#include <string>

#include "ui/func.h"

extern std::string pcxfile; // the name the file selector gave for Load / Save

extern Widget frm3_obj1, frm3_obj2, frm3_obj3, frm3_obj4, frm3_obj5, frm3_obj6, frm3_obj7,
    frm3_obj8, frm3_obj9, frm3_objA, frm3_objB;

// Runs the editor on `curtile` until "Done"; the caller re-inits and repaints.
void frm3_handle();

// Layout and pointer: the button records, the pointer range and place, the grid's
// cell size and limits. Run on entry and again after every pop-up or dialog.
void frm3_init();
// The baseline and the undo copy from the tile as it is now: on entry and when
// stepping to another tile only.
void frm3_baseline();
void frm3_setundo();
void frm3_restore();
// "Keep changes made to image?" when the tile differs from its baseline; "No"
// puts the baseline back.
void frm3_check();
void frm3_hflip();
void frm3_vflip();

// Save the area beneath and paint the frame, panels and buttons.
void frm3_draw();
// The magnified grid after one frame's wait, then the map screen's current-tile
// panel when it is shown.
void frm3_drawtile();
// The magnified grid alone (no wait, no panel).
void frm3_drawgrid();
// The map screen's current-tile panel, refreshed in place (when it is shown).
void frm3_drawpanel();
void frm3_drawcols();
// One pass of the editor's loop; true once "Done" was pressed.
bool frm3_pass();
// Ask about the changes, put back the area beneath, release the saved area.
void frm3_close();

// The palette grid pop-up ("Cols") and its 256 swatches.
void frm3_frm1();
void frm3_frm1_cols();

// The editor's pieces its PCX part uses: a rectangle filled on the virtual
// screen straight into its rows, and the editor's pointer range put back.
void frm3_fill(int x1, int y1, int x2, int y2, int colour);
void frm3_set_range();

// --- the PCX part (frm3_pcx.cpp) ---------------------------------------------

// Import a PCX picture (a name as the file selector gives it) into the current
// tile: 0 when the tile was filled, -1 after a message (the tile is unchanged).
int frm3_loadpcx(const char *name);
// Write the current tile as an 8-bit PCX picture with the working palette:
// 0, or non-zero when it could not be written (the old file stays as it was).
int frm3_savepcx(const char *name);
