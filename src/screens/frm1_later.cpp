// frm1: the map screen's commands that open other screens, each with its return
// handling. Called by the key table (frm1.cpp) and the menus (frm1_menu.cpp).
#include "screens/frm1.h"
#include "screens/frm2.h"
#include "screens/frm3.h"
#include "screens/frm6.h"

#include "model/state.h"
#include "platform/platform.h"
#include "screens/frm5.h"
#include "screens/frm7.h"
#include "screens/help.h"

void frm1_cmd_editimage()
{
    frm3_handle();
    plat_set_context("map screen");
    frm1_init();
    frm1_redraw();
}

// The tile set browser: the map screen first redraws once without its
// current-tile panel (the browser repaints that panel in place while it runs).
void frm1_cmd_browser()
{
    const int shown = current_open;
    current_open = 0;
    frm1_redraw();
    current_open = shown;
    frm5_handle();
    plat_set_context("map screen");
    frm1_init();
    frm1_redraw();
}

// The editor puts back the area it covered, so only the pointer range and the
// map screen's widgets are set again.
void frm1_cmd_palette()
{
    frm2_handle();
    frm1_init();
}

void frm1_cmd_sizes()
{
    frm6_handle();
    frm1_init();
    frm1_redraw();
}

// The pointer goes back where it was: frm1_init puts it in the middle.
void frm1_cmd_attributes()
{
    int mx = plat_mouse_x(), my = plat_mouse_y();
    frm7_handle();
    plat_set_context("map screen");
    frm1_init();
    frm1_redraw();
    plat_position_mouse(mx, my);
}

void frm1_cmd_help()
{
    frm1_help();
    frm1_init();
    frm1_redraw();
}

void frm1_cmd_about()
{
    about();
    frm1_init();
    frm1_redraw();
}
