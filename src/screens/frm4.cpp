// frm4: the file selector. Owns the dialog's widgets, its saved-screen bitmap
// and the name field, and fills the shared file list from the DOS directory
// search. Called by the map screen's file commands, the tile image editor and
// the tile set browser through frm4_handle.
//
// Sections: layout | listing | name field | painting | the loop
#include "screens/frm4.h"

#include <algorithm>

#include "core/init.h"
#include "core/state.h"
#include "platform/dos.h"
#include "platform/platform.h"
#include "screens/help.h"

Widget frm4_obj1, frm4_obj2, frm4_obj3, frm4_obj4, frm4_obj5, frm4_obj6, frm4_obj7, frm4_obj8,
    frm4_obj9;
BITMAP *frm4_bg = nullptr;
std::string final_string;
int current_length = 0;
std::string filename;

namespace
{

// --- layout ----------------------------------------------------------------

// The pointer range while the dialog is open, and the area it saves beneath.
const int RANGE_X1 = 195, RANGE_Y1 = 70, RANGE_X2 = 375, RANGE_Y2 = 245;
const int BG_X = 195, BG_Y = 70, BG_W = 185, BG_H = 180;

const int ROWS = 9;
const int ROW_X1 = 200, ROW_X2 = 303; // hit area of a row
const int BAR_X1 = 203, BAR_X2 = 300;
const int ROW_TOP = 98, ROW_STEP = 12, ROW_TEXT_X = 205, ROW_TEXT_DY = 2;

const int NAME_X = 203, NAME_Y = 80, NAME_LIMIT = 12;

const char NO_FILES[] = "No Files";

void name_field_box()
{
    drawbox_down(200, 75, 299, 90, "");
}
void name_field_erase()
{
    rectfill(vscreen, 203, 77, 298, 88, MEDIUM_COLOR);
}
void list_box()
{
    drawbox_down(200, 95, 303, 215, "");
}

bool inside(const Widget &w, int x, int y)
{
    return x >= w.x1 && x <= w.x2 && y >= w.y1 && y <= w.y2;
}

// --- listing ---------------------------------------------------------------

// The selected entry, or null when the window points past the list.
const FileListEntry *selected()
{
    int i = curlist + curfile;
    return i >= 0 && i < numfiles ? &filelist[i] : nullptr;
}

bool selected_is_dir()
{
    const FileListEntry *e = selected();
    return e && e->attrib == DOS_A_SUBDIR;
}

void set_name(const std::string &name)
{
    final_string = name;
    current_length = static_cast<int>(final_string.size());
}

void name_from_selection()
{
    const FileListEntry *e = selected();
    set_name(e ? e->name : "");
}

// --- the loop's shared tails -----------------------------------------------

void name_step()
{
    filename = frm4_input(NAME_X, NAME_Y, BLACK_COLOR, NAME_LIMIT);
}

// After "..\\" or a drive button: top of the new list, painted, name shown.
void show_new_place()
{
    curfile = curlist = 0;
    frm4_dirinfo();
    frm4_drawdir();
    name_from_selection();
    name_field_box();
    name_step();
}

// After a key moved the selection or the directory: re-read and repaint.
void relist_and_show()
{
    frm4_dirinfo();
    name_from_selection();
    plat_vsync();
    name_field_box();
    frm4_drawdir();
}

void scroll_up()
{
    if (curlist > 0) {
        curlist--;
        curfile++;
    }
    if (curfile > numfiles + curlist - 1)
        curfile = numfiles + curlist - 1;
    if (curfile > ROWS - 1)
        curfile = ROWS - 1;
    frm4_drawdir();
}

void scroll_down()
{
    if (curlist < numfiles - 1 && numfiles - curlist > ROWS) {
        curlist++;
        curfile--;
    }
    if (curfile < 0)
        curfile = 0;
    frm4_drawdir();
}

// The right button held on a scroll button: one line per frame until released.
void scroll_repeat(const Widget &w, void (*scroll)())
{
    plat_set_mouse_range(w.x1, w.y1, w.x2, w.y2);
    while (plat_mouse_b() & 2) {
        plat_vsync();
        drawbox_down(w);
        scroll();
    }
    drawbox_up(w);
    plat_set_mouse_range(RANGE_X1, RANGE_Y1, RANGE_X2, RANGE_Y2);
}

// A click on row r (left button down over it, r a listed row).
void click_row(int r)
{
    if (r == curfile) {
        // A second click enters a directory; on a file it confirms nothing.
        if (selected_is_dir()) {
            dos_chdir(final_string);
            curfile = curlist = 0;
            frm4_dirinfo();
            name_from_selection();
            plat_vsync();
            name_field_box();
        }
        plat_vsync();
        frm4_dirinfo();
        frm4_drawdir();
        name_step();
    } else {
        curfile = r;
        plat_vsync();
        frm4_dirinfo();
        frm4_drawdir();
        name_from_selection();
        plat_vsync();
        name_field_box();
        name_step();
    }
    while (plat_mouse_b() & 1)
        plat_poll();
}

} // namespace

// --- listing ---------------------------------------------------------------

void frm4_dirinfo()
{
    filelist_clear();
    // Directories first: only a plain directory (no other attribute bit).
    for (const DosEntry &e : dos_search("*.*", DOS_A_SUBDIR))
        if (e.attrib == DOS_A_SUBDIR && e.name != "." && e.name != "..")
            filelist_add(e.name, e.attrib, e.size);
    // Then files with the archive bit alone: no read-only or hidden ones.
    for (const DosEntry &e : dos_search(wildcard ? wildcard : "", 0))
        if (e.attrib == DOS_A_ARCH)
            filelist_add(e.name, e.attrib, e.size);

    if (numfiles == 0) {
        curfile = curlist = 0;
        filelist_add(NO_FILES, DOS_A_SUBDIR, 0);
        set_name(NO_FILES);
    }
    // The directory may have lost entries since the window was placed (every
    // selection change re-reads it): keep the window full and the selection on
    // a listed entry.
    if (curlist > 0 && numfiles - curlist < ROWS)
        curlist = std::max(0, numfiles - ROWS);
    if (curlist + curfile >= numfiles)
        curfile = numfiles - curlist - 1;

    name_step();
}

// --- name field ------------------------------------------------------------

std::string frm4_input(int x, int y, int colour, int limit)
{
    plat_vsync();
    plat_show_mouse(false);
    textout_ex(vscreen, font, final_string.c_str(), x, y, colour, -1);
    plat_show_mouse(true);
    if (!plat_keypressed())
        return final_string;

    signed char c = static_cast<signed char>(plat_readkey() & 0xff);
    if (c == 8) {
        if (current_length > 0)
            set_name(final_string.substr(0, final_string.size() - 1));
        plat_show_mouse(false);
        name_field_erase();
        textout_ex(vscreen, font, final_string.c_str(), x, y, colour, -1);
        plat_show_mouse(true);
        plat_clear_keybuf();
    }
    // Space, control keys and keys without a character are not taken.
    if (c <= 32 || c > 126)
        return final_string;
    if (current_length < limit)
        set_name(final_string + static_cast<char>(c));
    plat_show_mouse(false);
    textout_ex(vscreen, font, final_string.c_str(), x, y, colour, -1);
    plat_show_mouse(true);
    plat_clear_keybuf();
    return final_string;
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

    set_name("");
    filelist_clear();
    curfile = curlist = 0;
    frm4_dirinfo();
}

void frm4_draw()
{
    plat_show_mouse(false);
    if (frm4_bg)
        destroy_bitmap(frm4_bg);
    frm4_bg = create_bitmap_ex(8, BG_W, BG_H);
    if (frm4_bg)
        blit(vscreen, frm4_bg, BG_X, BG_Y, 0, 0, BG_W, BG_H);

    drawbox_up(320, 90, 370, 115, modeflag ? modeflag : ""); // title tab
    drawbox_up(300, 110, 375, 180, "");                      // side panel
    drawbox_up(195, 70, 325, 245, "");                       // main panel
    list_box();
    name_field_box();
    drawbox_up(frm4_obj1);
    drawbox_up(frm4_obj2);
    drawbox_up(frm4_obj3);
    drawbox_up(frm4_obj4);
    if (C_DRIVE)
        drawbox_up(frm4_obj5);
    if (D_DRIVE)
        drawbox_up(frm4_obj6);
    if (E_DRIVE)
        drawbox_up(frm4_obj7);
    drawbox_up(frm4_obj8);
    drawbox_up(frm4_obj9);

    frm4_dirinfo();
    name_from_selection();
    plat_show_mouse(false);
    name_field_erase();
    frm4_drawdir();
    plat_show_mouse(true);
}

void frm4_drawdir()
{
    list_box();
    plat_show_mouse(false);
    for (int r = 0; r < ROWS; r++) {
        int i = curlist + r;
        if (i < 0 || i >= numfiles)
            continue;
        const FileListEntry &e = filelist[i];
        int top = ROW_TOP + ROW_STEP * r;
        int colour = e.attrib == DOS_A_SUBDIR ? DARK_COLOR : BLACK_COLOR;
        if (r == curfile) {
            rectfill(vscreen, BAR_X1, top, BAR_X2, top + 10, BLACK_COLOR);
            colour = LIGHT_COLOR;
        }
        textout_ex(vscreen, font, e.name, ROW_TEXT_X, top + ROW_TEXT_DY, colour, -1);
    }
    plat_show_mouse(true);
}

void frm4_close()
{
    plat_show_mouse(false);
    if (frm4_bg) {
        blit(frm4_bg, vscreen, 0, 0, BG_X, BG_Y, BG_W, BG_H);
        destroy_bitmap(frm4_bg);
        frm4_bg = nullptr;
    }
    plat_show_mouse(true);
}

// --- the loop --------------------------------------------------------------

int frm4_pass()
{
    plat_set_context("file selector");
    int mx = plat_mouse_x(), my = plat_mouse_y(), mb = plat_mouse_b();
    int result = 0;

    // 1. The list rows.
    for (int r = 0; r < ROWS; r++) {
        int top = ROW_TOP + ROW_STEP * r;
        if (mx >= ROW_X1 && mx <= ROW_X2 && my >= top && my <= top + 10 && (mb & 1) &&
            r < numfiles) {
            click_row(r);
            break;
        }
    }

    // 2. The parent directory.
    if (clicked(frm4_obj1)) {
        dos_chdir("..");
        show_new_place();
    }

    // 3, 4. Confirm (the rest of the pass still runs) or cancel (at once).
    if (clicked(frm4_obj2) || keyhit(frm4_obj2, KEY_ENTER))
        result = 1;
    if (clicked(frm4_obj3) || keyhit(frm4_obj3, KEY_ESC)) {
        frm4_close();
        return 2;
    }

    // 5. The drive buttons; only the ones offered react.
    struct DriveButton {
        const Widget *w;
        int drive;
        bool offered;
    };
    const DriveButton drives[] = {{&frm4_obj4, 1, true},
                                  {&frm4_obj5, 3, C_DRIVE != 0},
                                  {&frm4_obj6, 4, D_DRIVE != 0},
                                  {&frm4_obj7, 5, E_DRIVE != 0}};
    for (const DriveButton &d : drives)
        if (d.offered && clicked(*d.w)) {
            change_drive(d.drive);
            show_new_place();
        }

    // 6, 7. Scrolling, with the right button's repeat.
    if (clicked(frm4_obj8))
        scroll_up();
    if (inside(frm4_obj8, mx, my) && (mb & 2))
        scroll_repeat(frm4_obj8, scroll_up);
    if (clicked(frm4_obj9))
        scroll_down();
    if (inside(frm4_obj9, mx, my) && (mb & 2))
        scroll_repeat(frm4_obj9, scroll_down);

    // 8-11. The arrow keys.
    if (keyhit(0, 0, 0, 0, KEY_LEFT, "")) {
        plat_clear_keybuf();
        dos_chdir("..");
        curfile = curlist = 0;
        relist_and_show();
    }
    if (keyhit(0, 0, 0, 0, KEY_RIGHT, "")) {
        plat_clear_keybuf();
        if (selected_is_dir()) {
            dos_chdir(final_string);
            curfile = curlist = 0;
        }
        relist_and_show();
    }
    if (keyhit(0, 0, 0, 0, KEY_DOWN, "")) {
        plat_clear_keybuf();
        if (curfile == ROWS - 1 && numfiles - curlist > ROWS)
            curlist++;
        if (curfile < numfiles - 1 && curfile <= ROWS - 2)
            curfile++;
        relist_and_show();
    }
    if (keyhit(0, 0, 0, 0, KEY_UP, "")) {
        plat_clear_keybuf();
        if (curfile == 0 && curlist > 0)
            curlist--;
        if (curfile > 0)
            curfile--;
        relist_and_show();
    }

    // 12. Help, then a fresh start of the dialog's state (not repainted).
    if (keyhit(0, 0, 0, 0, KEY_F1, "")) {
        frm4_help();
        frm4_init();
    }

    // 13.
    name_step();
    return result;
}

std::string frm4_handle()
{
    plat_set_context("file selector");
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
}
