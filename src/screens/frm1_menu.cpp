// frm1: the menu routine that shows the map screen's five lists (the four
// pull-down menus and the cell pop-up), and what each list's items run.
// Called by the main loop (frm1.cpp) and the view cells (frm1_edit.cpp).
#include <algorithm>
#include <cstring>

#include "model/state.h"
#include "platform/platform.h"
#include "screens/frm1.h"
#include "ui/saved_area.h"

int frm1_menu(const char **list, int x, int y, int count)
{
    int longest = 1;
    for (int i = 0; i < count; i++)
        longest = std::max(longest, static_cast<int>(std::strlen(list[i])));
    const int x2 = x + 8 * (longest + 1) + 10;
    const int y2 = y + 14 * count + 5;

    // The saved area reaches 5 pixels past the panel; blit clips it at the
    // screen's edges on the way in and out alike.
    plat_show_mouse(false);
    SavedArea saved(x, y, x2 - x + 5, y2 - y + 5);
    plat_show_mouse(true);

    plat_set_mouse_range(x, y, x2, y2);
    plat_position_mouse(x + 8, y + 8);

    drawbox_up(x, y, x2, y2, "");
    plat_show_mouse(false);
    for (int i = 0; i < count; i++)
        textout_ex(vscreen, font, list[i], x + 5, y + 14 * i + 5, BLACK_COLOR, -1);
    plat_show_mouse(true);

    int chosen = 0;
    bool cancelled = false;
    for (;;) {
        int px = plat_mouse_x(), py = plat_mouse_y(), b = plat_mouse_b();
        plat_vsync();
        plat_show_mouse(false);
        for (int i = 0; i < count; i++) {
            int t = y + 14 * i + 5;
            if (py >= t && py <= t + 13) {
                chosen = i;
                textout_ex(vscreen, font, list[i], x + 7, t + 2, DARK_COLOR, -1);
                textout_ex(vscreen, font, list[i], x + 5, t, LIGHT_COLOR, -1);
            } else {
                textout_ex(vscreen, font, list[i], x + 7, t + 2, MEDIUM_COLOR, -1);
                textout_ex(vscreen, font, list[i], x + 5, t, BLACK_COLOR, -1);
            }
        }
        plat_show_mouse(true);

        bool finished = false;
        if ((b & 1) || keyhit(0, 0, 0, 0, KEY_ENTER, "")) {
            int t = y + 14 * chosen + 5;
            plat_show_mouse(false);
            textout_ex(vscreen, font, list[chosen], x + 5, t, MEDIUM_COLOR, -1);
            textout_ex(vscreen, font, list[chosen], x + 7, t + 2, DARK_COLOR, -1);
            textout_ex(vscreen, font, list[chosen], x + 6, t + 1, LIGHT_COLOR, -1);
            plat_show_mouse(true);
            while (plat_mouse_b() & 1)
                plat_poll();
            finished = true;
        }
        // Cancelling wins over a choice made in the same pass.
        if ((b & 2) || keyhit(0, 0, 0, 0, KEY_ESC, "")) {
            while (plat_mouse_b() & 2)
                plat_poll();
            cancelled = finished = true;
        }
        if (finished)
            break;
        if (keyhit(0, 0, 0, 0, KEY_DOWN, "") && py + 14 <= y2)
            plat_position_mouse(px, py + 14);
        if (keyhit(0, 0, 0, 0, KEY_UP, "") && py - 14 >= y)
            plat_position_mouse(px, py - 14);
    }

    plat_show_mouse(false);
    saved.restore();
    plat_show_mouse(true);
    plat_set_mouse_range(0, 0, 639, 479);
    return cancelled ? 0 : chosen + 1;
}

void frm1_filemenu()
{
    switch (frm1_menu(frm1_mnu2, 15, 45, 4)) {
    case 1:
        frm1_cmd_newmap();
        break;
    case 2:
        frm1_cmd_savemap();
        break;
    case 3:
        frm1_cmd_loadmap();
        break;
    case 4:
        frm1_quit();
        break;
    }
}

void frm1_tilesmenu()
{
    switch (frm1_menu(frm1_mnu3, 60, 45, 5)) {
    case 1:
        frm1_cmd_editimage();
        break;
    case 2:
        frm1_cmd_savetiles();
        break;
    case 3:
        frm1_cmd_loadtiles();
        break;
    case 4:
        frm1_cmd_browser();
        break;
    case 5:
        frm1_cmd_palette();
        break;
    }
}

void frm1_miscmenu()
{
    switch (frm1_menu(frm1_mnu4, 115, 45, 3)) {
    case 1:
        frm1_togglecurrent();
        break;
    case 2:
        frm1_togglegrid();
        break;
    case 3:
        frm1_cmd_sizes();
        break;
    }
}

void frm1_helpmenu()
{
    switch (frm1_menu(frm1_mnu5, 160, 45, 2)) {
    case 1:
        frm1_cmd_help();
        break;
    case 2:
        frm1_cmd_about();
        break;
    }
}

void frm1_cellmenu(int px, int py, int mx, int my)
{
    switch (frm1_menu(frm1_mnu6, px - 5, py - 5, 2)) {
    case 1:
        frm1_zero();
        break;
    case 2:
        // The attribute editor puts the pointer back where it finds it: where
        // it was when the right click began.
        plat_position_mouse(mx, my);
        frm1_cmd_attributes();
        break;
    }
}
