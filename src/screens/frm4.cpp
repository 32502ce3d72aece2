// frm4: the file selector. Owns the dialog's widgets and its saved screen area,
// and fills the shared file list (ui/filelist, which also does the browsing and
// the drive buttons) from the DOS directory search. Called by the map screen's
// file commands, the tile image editor and the tile set browser through
// frm4_handle.
//
// Sections: layout | listing | name field | painting | the loop
#include "screens/frm4.h"

#include <algorithm>

#include "app/init.h"
#include "model/state.h"
#include "platform/dos.h"
#include "platform/platform.h"
#include "screens/help.h"
#include "ui/saved_area.h"

Widget frm4_obj1, frm4_obj2, frm4_obj3, frm4_obj4, frm4_obj5, frm4_obj6, frm4_obj7, frm4_obj8,
    frm4_obj9;
SavedArea frm4_bg;

namespace
{

const FileListDrives DRIVES = {&frm4_obj4, &frm4_obj5, &frm4_obj6, &frm4_obj7};

// --- layout ----------------------------------------------------------------

// The pointer range while the dialog is open, and the area it saves beneath.
const int RANGE_X1 = 195, RANGE_Y1 = 70, RANGE_X2 = 375, RANGE_Y2 = 245;
const int BG_X = 195, BG_Y = 70, BG_W = 185, BG_H = 180;

const char NO_FILES[] = "No Files";

// The list box (200, 95)-(303, 215), the bar to x 300, rows hit to x 303.
const FileListView VIEW = {303, 300, 303, true, frm4_dirinfo};

bool inside(const Widget &w, int x, int y)
{
    return x >= w.x1 && x <= w.x2 && y >= w.y1 && y <= w.y2;
}

} // namespace

// --- listing ---------------------------------------------------------------

void frm4_dirinfo()
{
    filelist_clear();
    filelist_add_dirs();
    // Then files with the archive bit alone: no read-only or hidden ones.
    for (const DosEntry &e : dos_search(wildcard ? wildcard : "", 0))
        if (e.attrib == DOS_A_ARCH)
            filelist_add(e.name, e.attrib, e.size);

    if (numfiles == 0) {
        curfile = curlist = 0;
        filelist_add(NO_FILES, DOS_A_SUBDIR, 0);
        filelist_set_name(NO_FILES);
    }
    // The directory may have lost entries since the window was placed (every
    // selection change re-reads it): keep the window full and the selection on
    // a listed entry.
    if (curlist > 0 && numfiles - curlist < FILELIST_ROWS)
        curlist = std::max(0, numfiles - FILELIST_ROWS);
    if (curlist + curfile >= numfiles)
        curfile = numfiles - curlist - 1;

    filelist_name_step(VIEW);
}

// --- name field ------------------------------------------------------------

std::string frm4_input(int x, int y, int colour, int limit)
{
    return filelist_input(x, y, colour, limit, true);
}

// --- painting --------------------------------------------------------------

void frm4_init()
{
    frm4_obj1 = {330, 115, 360, 129, "..\\"};
    frm4_obj2 = {330, 140, 370, 154, "Okay"};
    frm4_obj3 = {330, 160, 370, 174, "Cncl"};
    frm4_obj4 = {200, 225, 220, 240, "A:"};
    frm4_obj5 = {225, 225, 245, 240, "C:"};
    frm4_obj6 = {250, 225, 270, 240, "D:"};
    frm4_obj7 = {275, 225, 295, 240, "E:"};
    frm4_obj8 = {306, 95, 321, 109, "-"};
    frm4_obj9 = {306, 200, 321, 214, "+"};

    set_screen_range(RANGE_X1, RANGE_Y1, RANGE_X2, RANGE_Y2);
    plat_position_mouse(280, 160);

    filelist_set_name("");
    filelist_clear();
    curfile = curlist = 0;
    frm4_dirinfo();
}

void frm4_draw()
{
    plat_show_mouse(false);
    frm4_bg.save(BG_X, BG_Y, BG_W, BG_H);

    drawbox_up(320, 90, 370, 115, modeflag ? modeflag : ""); // title tab
    drawbox_up(300, 110, 375, 180, "");                      // side panel
    drawbox_up(195, 70, 325, 245, "");                       // main panel
    drawbox_down(200, 95, 303, 215, "");                     // list box
    filelist_name_box();
    drawbox_up(frm4_obj1);
    drawbox_up(frm4_obj2);
    drawbox_up(frm4_obj3);
    filelist_drives_draw(DRIVES);
    drawbox_up(frm4_obj8);
    drawbox_up(frm4_obj9);

    frm4_dirinfo();
    filelist_copy_selected();
    filelist_name_erase();
    frm4_drawdir();
    plat_show_mouse(true);
}

void frm4_drawdir()
{
    filelist_draw(VIEW);
}

void frm4_close()
{
    plat_show_mouse(false);
    frm4_bg.restore();
    filelist_name_closed();
    plat_show_mouse(true);
}

// --- the loop --------------------------------------------------------------

int frm4_pass()
{
    plat_set_context("file selector");
    int mx = plat_mouse_x(), my = plat_mouse_y(), mb = plat_mouse_b();
    int wheel = plat_mouse_wheel();
    int result = 0;

    // 1. The list rows.
    int r = filelist_row_at(VIEW, mx, my, mb);
    if (r >= 0)
        filelist_click_row(VIEW, r);

    // 2. The parent directory.
    if (clicked(frm4_obj1)) {
        dos_chdir("..");
        filelist_new_place(VIEW);
    }

    // 3, 4. Confirm (the rest of the pass still runs) or cancel (at once).
    if (clicked(frm4_obj2) || keyhit(frm4_obj2, KEY_ENTER))
        result = 1;
    if (clicked(frm4_obj3) || keyhit(frm4_obj3, KEY_ESC)) {
        frm4_close();
        return 2;
    }

    // 5. The drive buttons; only the ones offered react.
    filelist_drives_clicks(DRIVES, VIEW, change_drive);

    // 6, 7. Scrolling, with the right button's repeat.
    if (clicked(frm4_obj8))
        filelist_scroll_up(VIEW);
    if (inside(frm4_obj8, mx, my) && (mb & 2))
        filelist_scroll_repeat(VIEW, frm4_obj8, filelist_scroll_up, RANGE_X1, RANGE_Y1, RANGE_X2,
                               RANGE_Y2);
    if (clicked(frm4_obj9))
        filelist_scroll_down(VIEW);
    if (inside(frm4_obj9, mx, my) && (mb & 2))
        filelist_scroll_repeat(VIEW, frm4_obj9, filelist_scroll_down, RANGE_X1, RANGE_Y1, RANGE_X2,
                               RANGE_Y2);
    filelist_wheel(VIEW, wheel);

    // 8-11. The arrow keys.
    filelist_arrow_keys(VIEW);

    // 12. Help, then a fresh start of the dialog's state; only the list is shown again.
    if (keyhit(0, 0, 0, 0, KEY_F1, "")) {
        frm4_help();
        frm4_init();
        // The dialog starts again on the first entry: show that bar, or the list
        // would go on showing the row chosen before the help.
        frm4_drawdir();
    }

    // 13.
    filelist_name_step(VIEW);
    return result;
}

std::string frm4_handle()
{
    plat_set_context("file selector");
    try {
        frm4_init();
        frm4_draw();
        for (;;) {
            int r = frm4_pass();
            if (r == 2)
                return "";
            if (r == 1) {
                frm4_close();
                return filename;
            }
        }
    } catch (...) {
        frm4_close(); // the input ended meanwhile: the area beneath is given back
        throw;
    }
}
