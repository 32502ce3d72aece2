// frm1: the map screen, the program's main screen and main loop.
#pragma once

#include <allegro.h>
#include <string>

#include "core/func.h"

extern BITMAP *background; // the whole screen picture, composed off-screen
extern int grid;           // 1: a one-pixel gap between cells
extern int totalcount_x, totalcount_y;
extern int xvalue, yvalue;
extern int curxvalue, curyvalue;
extern int highlight, highlight_x1, highlight_y1, highlight_x2, highlight_y2;
extern std::string wfile;

extern Widget frm1_obj1, frm1_obj2, frm1_obj3, frm1_obj4, frm1_obj5, frm1_obj6, frm1_obj7,
    frm1_obj8, frm1_obj9;
extern const char *frm1_mnu2[4], *frm1_mnu3[5], *frm1_mnu4[3], *frm1_mnu5[2], *frm1_mnu6[2];

void frm1_init();
void frm1_draw();
void frm1_redraw();
void frm1_close();
void frm1_handle();

// The view geometry for the current tile size and gap (also done by every redraw).
void frm1_geometry();
