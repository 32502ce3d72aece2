// frm4: the file selector, the modal dialog every map, tile list and picture
// command asks for a file name with. Lists directories and the files matching
// `wildcard`, moves through drives and directories, and returns the name.
#pragma once

#include <allegro.h>
#include <string>

#include "ui/filelist.h"
#include "ui/func.h"
#include "ui/saved_area.h"

extern Widget frm4_obj1, frm4_obj2, frm4_obj3, frm4_obj4, frm4_obj5, frm4_obj6, frm4_obj7,
    frm4_obj8, frm4_obj9;
extern SavedArea frm4_bg; // the 185 x 180 screen area at (195, 70) beneath the dialog
// The name field (final_string, current_length, filename) is the shared one of
// ui/filelist.h.

// Runs the dialog (caller sets `wildcard` and `modeflag` first). Returns the
// name picked or typed, relative to the current drive and directory, which stay
// where the user went; "" when cancelled or when the field was erased. The
// pointer stays confined to the dialog's range until the caller re-inits.
std::string frm4_handle();

void frm4_init();
void frm4_draw();
void frm4_close();
// One pass of the dialog's loop: 0 while it runs, 1 after "Okay" or Enter,
// 2 after "Cncl" or Esc (the dialog is already closed then). frm4_handle runs
// passes after init and draw; tests run them one by one.
int frm4_pass();
// One step of the name field: wait a frame, write the name, take at most one
// key from the key buffer. Returns the name field's text.
std::string frm4_input(int x, int y, int colour, int limit);
// List the current directory into filelist, then one name field step.
void frm4_dirinfo();
// Paint the nine visible rows of the list.
void frm4_drawdir();
