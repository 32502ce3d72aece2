// The file list shared by the file selector (frm4) and the palette editor's own
// list (frm2): the listed entries, the window onto them, the name field, and the
// browsing both screens do alike (rows, scrolling, the arrow keys, directories,
// the drive buttons).
// Each screen refills it when it opens; nothing carries over between the two.
// What differs between the two screens comes in a FileListView.
#pragma once

#include <string>
#include <vector>

#include "ui/func.h"

enum {
    FILELIST_NAME_MAX = 12, // a DOS short name: 8 + "." + 3
    FILELIST_RESERVE = 384, // room made up front; a larger directory grows the list
    FILELIST_ROWS = 9,      // rows in the visible window
};

struct FileListEntry {
    char name[FILELIST_NAME_MAX + 1]; // zero-terminated
    unsigned char attrib;             // the DOS attribute byte (0x10 directory)
    long size;                        // bytes; used by the palette editor's list
};

extern std::vector<FileListEntry> filelist; // in listing order
extern int numfiles;                        // entries in filelist (kept equal to its size)
extern int curlist;                         // index of the entry on the first visible row
extern int curfile;                         // selected row within the visible window

extern std::string final_string; // the name field's text
extern int current_length;       // characters in final_string
extern std::string filename;     // the name field as its last step left it

// How one screen shows and lists its file list.
struct FileListView {
    int box_x2;        // the list box is (200, 95)-(box_x2, 215)
    int bar_x2;        // the selected row's bar is (203, ..)-(bar_x2, ..)
    int hit_x2;        // a row's mouse hit area is x 200 to hit_x2
    bool name_shown;   // the name field is on the screen (else it is kept unseen)
    void (*dirinfo)(); // lists the current directory for the screen, then one name step
};

// Empty the list (numfiles 0); the window is left alone.
void filelist_clear();
// Append an entry; a name longer than 12 characters is cut to 12.
void filelist_add(const std::string &name, unsigned char attrib, long size);
// Append the plain directories of the current directory (attribute exactly 0x10,
// neither "." nor ".."), in directory search order.
void filelist_add_dirs();

// The selected entry, or null when the window points outside the list (an empty
// list has no selection).
const FileListEntry *filelist_selected();
bool filelist_selected_is_dir();

// Replace the name buffer (not by typing): the field is repainted before the
// new text is next written, so it never shows one name over another.
void filelist_set_name(const std::string &name);
// Copy the selected entry's name into the name buffer; nothing changes when
// there is no selection.
void filelist_copy_selected();

// The name field box (200, 75)-(299, 90), and the erase of its text area.
void filelist_name_box();
void filelist_name_erase();
// The screen with the field closed: until the box is painted again, steps draw nothing.
void filelist_name_closed();
// One name field step at (x, y): with the field shown (and its box painted), wait
// a frame and write the name; take at most one waiting key into the buffer (printable characters up
// to limit, backspace). Returns the buffer.
std::string filelist_input(int x, int y, int colour, int limit, bool shown);
// One step at the name field's place; its result goes into filename.
void filelist_name_step(const FileListView &v);

// Repaint the list box and write the visible rows.
void filelist_draw(const FileListView &v);
// The row under a left-button press at (mx, my), or -1 (also for rows past the list).
int filelist_row_at(const FileListView &v, int mx, int my, int mb);
// A left press on row r: select it, or on the selected row enter it when it is a
// directory; waits for the button's release.
void filelist_click_row(const FileListView &v, int r);

// Scroll one line (the same entry stays selected while it can) and repaint.
void filelist_scroll_up(const FileListView &v);
void filelist_scroll_down(const FileListView &v);
// The right button held on a scroll button: one line per frame until released,
// then the pointer range (x1, y1)-(x2, y2) again.
void filelist_scroll_repeat(const FileListView &v, const Widget &w,
                            void (*scroll)(const FileListView &), int x1, int y1, int x2, int y2);

// The wheel's notches: one line each, up (away from the person) as "-", down as "+".
void filelist_wheel(const FileListView &v, int notches);

// After a change of directory or drive: the top of the new list, painted, and
// its first name copied into the name buffer (the field repainted when shown).
void filelist_new_place(const FileListView &v);
// KEY_LEFT, KEY_RIGHT, KEY_DOWN, KEY_UP, each acting on its release.
void filelist_arrow_keys(const FileListView &v);

// A screen's drive buttons A:, C:, D:, E:. A: is always offered, the others when
// the drive is there (C_DRIVE, D_DRIVE, E_DRIVE); only offered ones are drawn
// and react.
struct FileListDrives {
    const Widget *a, *c, *d, *e;
};
void filelist_drives_draw(const FileListDrives &b);
// An offered button clicked: change_drive to its drive (1, 3, 4, 5), then the
// new place listed (filelist_new_place).
void filelist_drives_clicks(const FileListDrives &b, const FileListView &v,
                            int (*change_drive)(int drive));
