// frm2: the palette editor, a pop-up over the map screen that picks any of the
// 256 colours from a two-page grid and sets its red, green and blue live, with
// its own file list for loading and saving palettes. Opened by the map screen
// (P, Tiles 5).
#pragma once

#include <allegro.h>
#include <string>

#include "ui/filelist.h"
#include "ui/func.h"
#include "ui/saved_area.h"

extern Widget frm2_obj1, frm2_obj2, frm2_obj3, frm2_obj4, frm2_obj5, frm2_obj6, frm2_obj7,
    frm2_obj8, frm2_obj9, frm2_objA, frm2_objB, frm2_objC, frm2_objD, frm2_objE, frm2_objF,
    frm2_objG, frm2_objH, frm2_objI, frm2_objJ, frm2_objK, frm2_objL;
extern SavedArea frm2_bg; // the 285 x 215 screen area at (195, 70) beneath the panel
extern int CurrentCol;    // the selected index, on the page on show
extern int CurrentPage;   // 1: indices 0..127, 2: 128..255
extern int LOAD, SAVE;    // the file list's mode: exactly one is -1

// Runs the editor until "Done" or Esc, then closes it (asking whether to keep a
// changed palette). The caller runs its own init afterwards.
void frm2_handle();

// The opening state: page 1, index 0, Load mode, an empty name and list, the
// backup taken, the key buffer emptied. frm2_handle runs it before frm2_init.
void frm2_open();
void frm2_init();
void frm2_draw();
// Asks "Keep changes made to the palette?" when any entry differs from the
// backup (restoring all 256 on "No"), then puts the screen back.
void frm2_close();
// One pass of the editor's loop: 0 while it runs, 1 when the pass saw "Done" or
// Esc (the editor is not closed yet). frm2_handle runs passes after init and
// draw; tests run them one by one.
int frm2_pass();
// The colour grid of a page, the page label, the preview and the index number.
void frm2_cols(int page);
// The three sliders, their knobs and the component values of CurrentCol.
void frm2_rgb();
// One "<" (delta -1) or ">" (+1) of red (0), green (1) or blue (2) of CurrentCol:
// the shown value (0..63) steps within 0..63, the palette is shown when the byte
// changed, and the sliders are repainted.
void frm2_step(int component, int delta);

// The file list: list the current directory for the mode, then one name step.
void frm2_dirinfo();
// Paint the list box and its nine visible rows.
void frm2_drawdir();
// One name field step; the field is written only in Save mode, but a waiting key
// is taken into the name in either mode. Returns the name.
std::string frm2_input(int x, int y, int colour, int limit);
