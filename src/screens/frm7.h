// frm7: the cell attribute editor, a pop-up over the map screen that edits the
// selected cell's 26 flags, 26 values and string in place. Opened by the map
// screen's A key and its cell menu (frm1_cmd_attributes).
#pragma once

#include <allegro.h>

#include "ui/func.h"
#include "ui/saved_area.h"

extern int current_flag;  // 1..26: the flag and the value shown
extern Widget frm7_obj1;  // "Done"
extern Widget frm7_obj2;  // the string field; its caption is frm7_string
extern Widget frm7_obj3;  // the value field
extern SavedArea frm7_bg; // the 320 x 205 screen area at (160, 140) beneath the editor
// The string field's caption: the cell's string as last stored, owned by the
// editor for as long as it runs.
extern char frm7_string[16];

// Runs the editor on the cell (xchosen, ychosen) until "Done", Enter or Esc.
// Every change is in the cell at once. The caller re-inits and redraws itself.
void frm7_handle();

void frm7_init();
void frm7_draw();
// The dynamic part: the value label, the flag letters and the value.
void frm7_redraw();
// Repaints the map screen's current-tile panel in place (while it is shown).
void frm7_drawcurrent();
void frm7_close();
// One pass of the editor's loop; true once it is to close. frm7_handle runs
// passes after init and draw; tests run them one by one.
bool frm7_pass();
// Space: a lower-case letter becomes upper case and back; any other byte stays.
char frm7_togglecase(char c);
