// The shared file list (see filelist.h): its storage, the name field, and the
// browsing and drive buttons of the file selector (frm4) and the palette
// editor's list (frm2).
// The list grows as far as a directory needs; every selection change re-reads
// the directory through the screen's own listing.
//
// Sections: storage | selection and name | name field | rows | scrolling | moving
// | drive buttons
#include "ui/filelist.h"

#include <cstring>

#include "model/state.h"
#include "platform/dos.h"
#include "platform/platform.h"

std::vector<FileListEntry> filelist;
int numfiles = 0, curlist = 0, curfile = 0;
std::string final_string;
int current_length = 0;
std::string filename;

namespace
{

const int ROW_X1 = 200, ROW_TOP = 98, ROW_STEP = 12, ROW_TEXT_X = 205, ROW_TEXT_DY = 2;
const int BAR_X1 = 203;
const int NAME_X = 203, NAME_Y = 80, NAME_LIMIT = 12;

// Set when the buffer was replaced other than by typing: the next shown step
// repaints the field before writing, so no old text stays under the new.
bool name_replaced = false;
// The field's box is on the screen: a step before the screen is painted (its
// init lists once) writes nothing onto the picture beneath.
bool field_painted = false;

void set_typed(const std::string &name)
{
    final_string = name;
    current_length = static_cast<int>(final_string.size());
}

void write_name(int x, int y, int colour)
{
    plat_show_mouse(false);
    textout_ex(vscreen, font, final_string.c_str(), x, y, colour, -1);
    plat_show_mouse(true);
}

} // namespace

// --- storage ---------------------------------------------------------------

void filelist_clear()
{
    filelist.clear();
    filelist.reserve(FILELIST_RESERVE);
    numfiles = 0;
}

void filelist_add(const std::string &name, unsigned char attrib, long size)
{
    FileListEntry e;
    std::memset(&e, 0, sizeof e);
    name.copy(e.name, FILELIST_NAME_MAX);
    e.attrib = attrib;
    e.size = size;
    filelist.push_back(e);
    numfiles = static_cast<int>(filelist.size());
}

void filelist_add_dirs()
{
    // Only a plain directory (no other attribute bit).
    for (const DosEntry &e : dos_search("*.*", DOS_A_SUBDIR))
        if (e.attrib == DOS_A_SUBDIR && e.name != "." && e.name != "..")
            filelist_add(e.name, e.attrib, e.size);
}

// --- selection and name ----------------------------------------------------

const FileListEntry *filelist_selected()
{
    int i = curlist + curfile;
    return i >= 0 && i < numfiles ? &filelist[i] : nullptr;
}

bool filelist_selected_is_dir()
{
    const FileListEntry *e = filelist_selected();
    return e && e->attrib == DOS_A_SUBDIR;
}

void filelist_set_name(const std::string &name)
{
    set_typed(name);
    name_replaced = true;
}

void filelist_copy_selected()
{
    if (const FileListEntry *e = filelist_selected())
        filelist_set_name(e->name);
}

// --- name field ------------------------------------------------------------

void filelist_name_box()
{
    drawbox_down(200, 75, 299, 90, "");
    name_replaced = false;
    field_painted = true;
}

void filelist_name_closed()
{
    field_painted = false;
}

void filelist_name_erase()
{
    plat_show_mouse(false);
    rectfill(vscreen, 203, 77, 298, 88, MEDIUM_COLOR);
    plat_show_mouse(true);
}

std::string filelist_input(int x, int y, int colour, int limit, bool shown)
{
    shown = shown && field_painted;
    if (shown) {
        plat_vsync();
        if (name_replaced)
            filelist_name_box();
        write_name(x, y, colour);
    }
    if (!plat_keypressed())
        return final_string;

    signed char c = static_cast<signed char>(plat_readkey() & 0xff);
    if (c == 8) {
        if (current_length > 0)
            set_typed(final_string.substr(0, final_string.size() - 1));
        if (shown) {
            filelist_name_erase();
            write_name(x, y, colour);
        }
        plat_clear_keybuf();
    }
    // Space, control keys and keys without a character are not taken.
    if (c <= 32 || c > 126)
        return final_string;
    if (current_length < limit)
        set_typed(final_string + static_cast<char>(c));
    if (shown)
        write_name(x, y, colour);
    plat_clear_keybuf();
    return final_string;
}

void filelist_name_step(const FileListView &v)
{
    filename = filelist_input(NAME_X, NAME_Y, BLACK_COLOR, NAME_LIMIT, v.name_shown);
}

// --- rows ------------------------------------------------------------------

void filelist_draw(const FileListView &v)
{
    drawbox_down(200, 95, v.box_x2, 215, "");
    plat_show_mouse(false);
    for (int r = 0; r < FILELIST_ROWS; r++) {
        int i = curlist + r;
        if (i < 0 || i >= numfiles)
            continue;
        const FileListEntry &e = filelist[i];
        int top = ROW_TOP + ROW_STEP * r;
        int colour = e.attrib == DOS_A_SUBDIR ? DARK_COLOR : BLACK_COLOR;
        if (r == curfile) {
            rectfill(vscreen, BAR_X1, top, v.bar_x2, top + 10, BLACK_COLOR);
            colour = LIGHT_COLOR;
        }
        textout_ex(vscreen, font, e.name, ROW_TEXT_X, top + ROW_TEXT_DY, colour, -1);
    }
    plat_show_mouse(true);
}

int filelist_row_at(const FileListView &v, int mx, int my, int mb)
{
    if (!(mb & 1) || mx < ROW_X1 || mx > v.hit_x2)
        return -1;
    for (int r = 0; r < FILELIST_ROWS && r < numfiles; r++) {
        int top = ROW_TOP + ROW_STEP * r;
        if (my >= top && my <= top + 10)
            return r;
    }
    return -1;
}

void filelist_click_row(const FileListView &v, int r)
{
    if (r == curfile) {
        // A second click enters a directory; on a file it confirms nothing.
        if (filelist_selected_is_dir()) {
            dos_chdir(final_string);
            curfile = curlist = 0;
            v.dirinfo();
            filelist_copy_selected();
            if (v.name_shown) {
                plat_vsync();
                filelist_name_box();
            }
        }
        plat_vsync();
        v.dirinfo();
        filelist_draw(v);
        filelist_name_step(v);
    } else {
        curfile = r;
        plat_vsync();
        v.dirinfo();
        filelist_draw(v);
        filelist_copy_selected();
        if (v.name_shown) {
            plat_vsync();
            filelist_name_box();
        }
        filelist_name_step(v);
    }
    while (plat_mouse_b() & 1)
        plat_poll();
}

// --- scrolling -------------------------------------------------------------

void filelist_scroll_up(const FileListView &v)
{
    if (curlist > 0) {
        curlist--;
        curfile++;
    }
    if (curfile > numfiles + curlist - 1)
        curfile = numfiles + curlist - 1;
    if (curfile > FILELIST_ROWS - 1)
        curfile = FILELIST_ROWS - 1;
    if (curfile < 0) // an empty list: no entry to hold on to
        curfile = 0;
    filelist_draw(v);
}

void filelist_scroll_down(const FileListView &v)
{
    if (curlist < numfiles - 1 && numfiles - curlist > FILELIST_ROWS) {
        curlist++;
        curfile--;
    }
    if (curfile < 0)
        curfile = 0;
    filelist_draw(v);
}

void filelist_scroll_repeat(const FileListView &v, const Widget &w,
                            void (*scroll)(const FileListView &), int x1, int y1, int x2, int y2)
{
    plat_set_mouse_range(w.x1, w.y1, w.x2, w.y2);
    while (plat_mouse_b() & 2) {
        plat_vsync();
        drawbox_down(w);
        scroll(v);
    }
    drawbox_up(w);
    plat_set_mouse_range(x1, y1, x2, y2);
}

void filelist_wheel(const FileListView &v, int notches)
{
    for (; notches > 0; notches--)
        filelist_scroll_up(v);
    for (; notches < 0; notches++)
        filelist_scroll_down(v);
}

// --- moving ----------------------------------------------------------------

void filelist_new_place(const FileListView &v)
{
    curfile = curlist = 0;
    v.dirinfo();
    filelist_draw(v);
    // Also with the field unseen: the name buffer is what a click on the
    // highlighted row, KEY_RIGHT and the palette editor's LOAD take.
    filelist_copy_selected();
    if (v.name_shown) {
        filelist_name_box();
        filelist_name_step(v);
    }
}

namespace
{

// After a key moved the selection or the directory: re-read and repaint.
void relist_and_show(const FileListView &v)
{
    v.dirinfo();
    filelist_copy_selected();
    plat_vsync();
    if (v.name_shown)
        filelist_name_box();
    filelist_draw(v);
}

} // namespace

void filelist_arrow_keys(const FileListView &v)
{
    if (keyhit(0, 0, 0, 0, KEY_LEFT, "")) {
        plat_clear_keybuf();
        dos_chdir("..");
        curfile = curlist = 0;
        relist_and_show(v);
    }
    if (keyhit(0, 0, 0, 0, KEY_RIGHT, "")) {
        plat_clear_keybuf();
        if (filelist_selected_is_dir()) {
            dos_chdir(final_string);
            curfile = curlist = 0;
        }
        relist_and_show(v);
    }
    if (keyhit(0, 0, 0, 0, KEY_DOWN, "")) {
        plat_clear_keybuf();
        if (curfile == FILELIST_ROWS - 1 && numfiles - curlist > FILELIST_ROWS)
            curlist++;
        if (curfile < numfiles - 1 && curfile <= FILELIST_ROWS - 2)
            curfile++;
        relist_and_show(v);
    }
    if (keyhit(0, 0, 0, 0, KEY_UP, "")) {
        plat_clear_keybuf();
        if (curfile == 0 && curlist > 0)
            curlist--;
        if (curfile > 0)
            curfile--;
        relist_and_show(v);
    }
}

// --- drive buttons -----------------------------------------------------------

namespace
{

struct DriveButton {
    const Widget *w;
    int drive;
    bool offered;
};

void offered_drives(const FileListDrives &b, DriveButton (&out)[4])
{
    out[0] = {b.a, 1, true};
    out[1] = {b.c, 3, C_DRIVE != 0};
    out[2] = {b.d, 4, D_DRIVE != 0};
    out[3] = {b.e, 5, E_DRIVE != 0};
}

} // namespace

void filelist_drives_draw(const FileListDrives &b)
{
    DriveButton drives[4];
    offered_drives(b, drives);
    for (const DriveButton &d : drives)
        if (d.offered)
            drawbox_up(*d.w);
}

void filelist_drives_clicks(const FileListDrives &b, const FileListView &v,
                            int (*change_drive)(int drive))
{
    DriveButton drives[4];
    offered_drives(b, drives);
    for (const DriveButton &d : drives)
        if (d.offered && clicked(*d.w)) {
            change_drive(d.drive);
            filelist_new_place(v);
        }
}
