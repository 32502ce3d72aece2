// frm2: the palette editor. Owns the panel's widgets, its saved screen area,
// the backup of the palette, the selected colour and page, and the file list's
// mode; the list itself is the shared one of ui/filelist. Every change of a
// component is shown on the whole window at once. Called by the map screen.
//
// Sections: layout | colour grid and sliders | file list | files | painting |
//           the loop | opening and closing
#include "screens/frm2.h"

#include <cstdio>
#include <cstring>

#include "app/init.h"
#include "app/palette.h"
#include "formats/file_io.h"
#include "model/changes.h"
#include "model/history.h"
#include "model/state.h"
#include "platform/dos.h"
#include "platform/platform.h"
#include "screens/help.h"

Widget frm2_obj1, frm2_obj2, frm2_obj3, frm2_obj4, frm2_obj5, frm2_obj6, frm2_obj7, frm2_obj8,
    frm2_obj9, frm2_objA, frm2_objB, frm2_objC, frm2_objD, frm2_objE, frm2_objF, frm2_objG,
    frm2_objH, frm2_objI, frm2_objJ, frm2_objK, frm2_objL;
SavedArea frm2_bg;
int CurrentCol = 0;
int CurrentPage = 1;
int LOAD = -1, SAVE = 0;

namespace
{

PALETTE backup_pal; // global_pal as it was when the editor opened

// --- layout ----------------------------------------------------------------

// The pointer range while the editor is open (the panel), and the area saved.
const int RANGE_X1 = 195, RANGE_Y1 = 70, RANGE_X2 = 475, RANGE_Y2 = 280;
const int BG_X = 195, BG_Y = 70, BG_W = 285, BG_H = 215;

// Colour grid: 8 columns of 16 swatches, indices running down the columns.
const int GRID_X = 380, GRID_Y = 80, GRID_STEP = 11, GRID_COLS = 8, GRID_ROWS = 16;

// The tracks' left end: a component v puts its knob at x 253 + v .. 259 + v.
const int KNOB_X = 253, KNOB_W = 6, TRACK_X0 = 256, COMPONENT_MAX = 63;

const char NO_FILES[] = "No Files";

// The list box (200, 95)-(300, 215), the bar to x 297, rows hit to x 300; the
// name field is on show only in Save mode.
FileListView view()
{
    return {300, 297, 300, SAVE != 0, frm2_dirinfo};
}

bool inside(const Widget &w, int x, int y)
{
    return x >= w.x1 && x <= w.x2 && y >= w.y1 && y <= w.y2;
}

void set_range_panel()
{
    plat_set_mouse_range(RANGE_X1, RANGE_Y1, RANGE_X2, RANGE_Y2);
}

// --- colour grid and sliders -----------------------------------------------

// One component slider: its buttons, its knob and its row on the panel.
struct Slider {
    Widget *plus, *minus, *knob;
    unsigned char RGB::*component;
    int track_y1; // the track is (250, y1)-(325, y1 + 15)
};

const Slider SLIDERS[3] = {
    {&frm2_obj5, &frm2_obj6, &frm2_obj7, &RGB::r, 220},
    {&frm2_obj8, &frm2_obj9, &frm2_objA, &RGB::g, 240},
    {&frm2_objB, &frm2_objC, &frm2_objD, &RGB::b, 260},
};

unsigned char &component(const Slider &s)
{
    return global_pal[CurrentCol].*s.component;
}

// The value the window shows: a byte above 63 (raw palettes may hold 0..255) is
// shown masked, so the knob, the steps and the drag work on that.
int shown_value(const Slider &s)
{
    return component(s) & COMPONENT_MAX;
}

void place_knob(const Slider &s, int value)
{
    *s.knob = {KNOB_X + value, s.track_y1 + 3, KNOB_X + KNOB_W + value, s.track_y1 + 12, ""};
}

// A new value for a component: the palette is shown only when the byte changed.
void set_component(const Slider &s, int value)
{
    if (component(s) == value)
        return;
    component(s) = static_cast<unsigned char>(value);
    plat_set_pallete(global_pal);
}

// The knob dragged along its track until the left button comes up.
void drag_knob(const Slider &s)
{
    int line_y = s.track_y1 + 7; // the knob's middle
    plat_set_mouse_range(TRACK_X0, line_y, TRACK_X0 + COMPONENT_MAX, line_y);
    while (plat_mouse_b() & 1) {
        plat_poll();
        int mx = plat_mouse_x();
        int value = mx - TRACK_X0;
        if (value < 0)
            value = 0;
        if (value > COMPONENT_MAX)
            value = COMPONENT_MAX;
        set_component(s, value);
        frm2_rgb();
        place_knob(s, value);
        drawbox_down(*s.knob);
    }
    frm2_rgb();
    set_range_panel();
}

// Red, green or blue: ">", "<" and the knob, with the pass's pointer snapshot.
void slider_step(int which, int mx, int my, int mb)
{
    const Slider &s = SLIDERS[which];
    if (clicked(*s.plus))
        frm2_step(which, +1);
    if (clicked(*s.minus))
        frm2_step(which, -1);
    if (inside(*s.knob, mx, my) && (mb & 1))
        drag_knob(s);
}

void swatch(int c, int k, int base)
{
    int x = GRID_X + GRID_STEP * c, y = GRID_Y + GRID_STEP * k;
    int index = base + GRID_ROWS * c + k;
    rect(vscreen, x - 1, y - 1, x + 9, y + 9, index == CurrentCol ? BLACK_COLOR : MEDIUM_COLOR);
    rectfill(vscreen, x, y, x + 8, y + 8, index);
}

// The swatch under a left press, as its palette index, or -1.
int swatch_at(int mx, int my, int mb, int base)
{
    if (!(mb & 1))
        return -1;
    for (int c = 0; c < GRID_COLS; c++)
        for (int k = 0; k < GRID_ROWS; k++) {
            int x = GRID_X + GRID_STEP * c, y = GRID_Y + GRID_STEP * k;
            if (mx >= x - 1 && mx <= x + 9 && my >= y - 1 && my <= y + 9)
                return base + GRID_ROWS * c + k;
        }
    return -1;
}

void show_page(int page)
{
    if (page == CurrentPage)
        return;
    CurrentPage = page;
    CurrentCol += page == 2 ? 128 : -128;
    frm2_cols(page);
    frm2_rgb();
}

// --- files -----------------------------------------------------------------

// No DOS file has a space, `*` or `?` in its name ("No Files" is the Save-mode
// placeholder; the field takes the wildcards), so such a name as typed is
// neither looked up nor saved under, even where a file of that name exists.
bool name_refused(const std::string &name)
{
    return !file_name_creatable(name);
}

// The name loaded or saved is the name buffer as it stands. In Load mode no name
// step runs between passes, so a name copied in since the last step (the bar
// moved by a key, the opening, the way back from Save mode) counts as well.
void take_name()
{
    filename = final_string;
}

// LOAD: the palette from the named file, primed and shown whatever happened.
// A name that matches no file says so (start-up stays silent on a missing one).
void load_named()
{
    take_name();
    if (name_refused(filename) || dos_search(filename, 0).empty()) {
        prime_palette();
        plat_set_pallete(global_pal);
        msg_box("Unable To Load Palette File!", "Ok", "");
    } else {
        // A file of no palette kind loads nothing and still returns 0.
        PALETTE before;
        std::memcpy(before, global_pal, sizeof before);
        if (load_palette(filename.c_str()) == 0 &&
            std::memcmp(before, global_pal, sizeof before) != 0)
            changes_saved(PART_PALETTE);
    }
    prime_palette();
    plat_set_pallete(global_pal);
    frm2_rgb();
}

void save_named()
{
    take_name();
    if (name_refused(filename) || save_palette(global_pal, filename.c_str()) != 0)
        msg_box("Unable To Save Palette File!", "Ok", "");
    else
        changes_saved(PART_PALETTE);
}

const FileListDrives DRIVES = {&frm2_objI, &frm2_objJ, &frm2_objK, &frm2_objL};

void drive_buttons()
{
    filelist_drives_draw(DRIVES);
}

void mode_buttons()
{
    frm2_obj2.caption = LOAD ? "LOAD" : "Load";
    frm2_obj3.caption = SAVE ? "SAVE" : "Save";
    drawbox_up(frm2_obj2);
    drawbox_up(frm2_obj3);
}

void to_load_mode()
{
    LOAD = -1;
    SAVE = 0;
    plat_show_mouse(false);
    rectfill(vscreen, 200, 75, 299, 90, MEDIUM_COLOR);
    drive_buttons();
    mode_buttons();
    frm2_dirinfo();
    filelist_copy_selected();
    frm2_drawdir();
}

void to_save_mode()
{
    SAVE = -1;
    LOAD = 0;
    filelist_name_box();
    frm2_dirinfo();
    frm2_drawdir();
    filelist_copy_selected();
    filelist_name_step(view());
    mode_buttons();
}

} // namespace

// --- file list -------------------------------------------------------------

void frm2_dirinfo()
{
    filelist_clear();
    filelist_add_dirs();
    for (const DosEntry &e : dos_search("*.pl", 0))
        if (e.attrib == DOS_A_ARCH)
            filelist_add(e.name, e.attrib, e.size);
    if (LOAD) {
        // Only raw palettes of the one size a raw palette has.
        for (const DosEntry &e : dos_search("*.pal", 0))
            if (e.attrib == DOS_A_ARCH && e.size == 768)
                filelist_add(e.name, e.attrib, e.size);
        for (const DosEntry &e : dos_search("*.pcx", 0))
            if (e.attrib == DOS_A_ARCH)
                filelist_add(e.name, e.attrib, e.size);
    }

    if (numfiles == 0 && SAVE) {
        curfile = curlist = 0;
        filelist_add(NO_FILES, DOS_A_SUBDIR, 0);
        filelist_set_name(NO_FILES);
    }
    // The selection fell off the end (a change of mode, a smaller directory).
    if (curfile + curlist > numfiles - 1) {
        curfile = curlist = 0;
        if (SAVE)
            filelist_name_box();
    }
    // An empty Load-mode list stays empty and has no selection.
    if (numfiles == 0)
        filelist_set_name(NO_FILES);

    filelist_name_step(view());
}

void frm2_drawdir()
{
    filelist_draw(view());
}

std::string frm2_input(int x, int y, int colour, int limit)
{
    return filelist_input(x, y, colour, limit, SAVE != 0);
}

// --- painting --------------------------------------------------------------

void frm2_cols(int page)
{
    plat_show_mouse(false);
    rectfill(vscreen, 400, 264, 448, 272, MEDIUM_COLOR);
    textout_ex(vscreen, font, page == 1 ? "Page 1" : "Page 2", 400, 264, BLACK_COLOR, -1);
    int base = page == 1 ? 0 : 128;
    for (int c = 0; c < GRID_COLS; c++)
        for (int k = 0; k < GRID_ROWS; k++)
            swatch(c, k, base);
    rectfill(vscreen, 345, 80, 375, 110, CurrentCol);
    rectfill(vscreen, 345, 115, 375, 130, MEDIUM_COLOR);
    char number[16];
    std::snprintf(number, sizeof number, "%d", CurrentCol);
    textout_ex(vscreen, font, number, 345, 115, BLACK_COLOR, -1);
    plat_show_mouse(true);
}

void frm2_step(int component, int delta)
{
    const Slider &s = SLIDERS[component];
    int v = shown_value(s) + delta;
    if (v >= 0 && v <= COMPONENT_MAX)
        set_component(s, v);
    frm2_rgb();
}

void frm2_rgb()
{
    for (const Slider &s : SLIDERS)
        drawbox_up(250, s.track_y1, 325, s.track_y1 + 15, "");
    for (const Slider &s : SLIDERS) {
        place_knob(s, shown_value(s));
        drawbox_up(*s.knob);
    }
    plat_show_mouse(false);
    // The stored value is printed, which may have three digits.
    rectfill(vscreen, 350, 225, 373, 275, MEDIUM_COLOR);
    for (const Slider &s : SLIDERS) {
        char number[16];
        std::snprintf(number, sizeof number, "%d", component(s));
        textout_ex(vscreen, font, number, 350, s.track_y1 + 5, BLACK_COLOR, -1);
    }
    plat_show_mouse(true);
}

void frm2_init()
{
    frm2_obj1 = {310, 115, 340, 129, "..\\"};
    frm2_obj2 = {310, 140, 350, 154, LOAD ? "LOAD" : "Load"};
    frm2_obj3 = {310, 160, 350, 174, SAVE ? "SAVE" : "Save"};
    frm2_obj4 = {310, 180, 350, 194, "Done"};
    for (const Slider &s : SLIDERS) {
        *s.plus = {330, s.track_y1, 345, s.track_y1 + 15, ">"};
        *s.minus = {230, s.track_y1, 245, s.track_y1 + 15, "<"};
        place_knob(s, shown_value(s));
    }
    frm2_objE = {305, 95, 320, 109, "-"};
    frm2_objF = {305, 200, 320, 214, "+"};
    frm2_objG = {380, 260, 395, 274, "<"};
    frm2_objH = {450, 260, 465, 274, ">"};
    frm2_objI = {200, 75, 220, 90, "A:"};
    frm2_objJ = {225, 75, 245, 90, "C:"};
    frm2_objK = {250, 75, 270, 90, "D:"};
    frm2_objL = {275, 75, 295, 90, "E:"};

    set_screen_range(RANGE_X1, RANGE_Y1, RANGE_X2, RANGE_Y2);
    plat_position_mouse(335, 175);
    frm2_dirinfo();
}

void frm2_draw()
{
    plat_show_mouse(false);
    frm2_bg.save(BG_X, BG_Y, BG_W, BG_H);

    drawbox_up(195, 70, 475, 280, "");   // panel
    drawbox_down(200, 95, 300, 215, ""); // file list box
    if (SAVE)
        filelist_name_box();
    drawbox_down(210, 220, 225, 235, "r");
    drawbox_down(210, 240, 225, 255, "g");
    drawbox_down(210, 260, 225, 275, "b");
    for (const Slider &s : SLIDERS)
        drawbox_up(250, s.track_y1, 325, s.track_y1 + 15, "");
    frm2_cols(CurrentPage);
    frm2_rgb();
    for (const Widget *w :
         {&frm2_obj1, &frm2_obj2, &frm2_obj3, &frm2_obj4, &frm2_obj5, &frm2_obj6, &frm2_obj8,
          &frm2_obj9, &frm2_objB, &frm2_objC, &frm2_objE, &frm2_objF, &frm2_objG, &frm2_objH})
        drawbox_up(*w);
    if (LOAD)
        drive_buttons();

    frm2_dirinfo();
    // The bar shows the first entry selected, so LOAD at once loads that one.
    filelist_copy_selected();
    frm2_drawdir();
    plat_show_mouse(true);
}

// --- the loop --------------------------------------------------------------

int frm2_pass()
{
    plat_set_context("palette editor");
    int base = CurrentPage == 1 ? 0 : 128;
    int mx = plat_mouse_x(), my = plat_mouse_y(), mb = plat_mouse_b();
    int wheel = plat_mouse_wheel();
    int result = 0;
    FileListView v = view();

    // 1. The colour grid.
    int picked = swatch_at(mx, my, mb, base);
    if (picked >= 0) {
        CurrentCol = picked;
        frm2_cols(CurrentPage);
        while (plat_mouse_b() & 1)
            plat_poll();
        frm2_rgb();
    }

    // 2, 3. The list rows and the parent directory.
    int r = filelist_row_at(v, mx, my, mb);
    if (r >= 0)
        filelist_click_row(v, r);
    if (clicked(frm2_obj1)) {
        dos_chdir("..");
        filelist_new_place(v);
    }

    // 4, 5. Load mode or load; Save mode or save.
    if (clicked(frm2_obj2)) {
        if (SAVE)
            to_load_mode();
        else
            load_named();
    }
    if (clicked(frm2_obj3)) {
        if (LOAD) {
            to_save_mode();
        } else {
            save_named();
            frm2_dirinfo();
            filelist_copy_selected();
            frm2_drawdir();
        }
    }
    v = view();

    // 6. Leaving: the rest of the pass still runs.
    if (clicked(frm2_obj4) || keyhit(frm2_obj4, KEY_ESC))
        result = 1;

    // 7-9. Red, green, blue.
    for (int which = 0; which < 3; which++)
        slider_step(which, mx, my, mb);

    // 10. Scrolling the list (no right-button repeat here).
    if (clicked(frm2_objE))
        filelist_scroll_up(v);
    if (clicked(frm2_objF))
        filelist_scroll_down(v);
    filelist_wheel(v, wheel);

    // 11. The page buttons.
    if (clicked(frm2_objG) && CurrentPage == 2)
        show_page(1);
    if (clicked(frm2_objH) && CurrentPage == 1)
        show_page(2);

    // 12. The drive buttons, in Load mode only.
    if (LOAD)
        filelist_drives_clicks(DRIVES, v, change_drive);

    // 13. The page keys.
    if (keyhit(0, 0, 0, 0, KEY_MINUS_PAD, "") || keyhit(0, 0, 0, 0, KEY_1, ""))
        show_page(1);
    if (keyhit(0, 0, 0, 0, KEY_PLUS_PAD, "") || keyhit(0, 0, 0, 0, KEY_2, ""))
        show_page(2);

    // 14. The list keys, and Enter for the mode's command.
    filelist_arrow_keys(v);
    const Widget &mode_button = SAVE ? frm2_obj3 : frm2_obj2;
    if (skeyhit(mode_button.x1, mode_button.y1, mode_button.x2, mode_button.y2, KEY_ENTER,
                mode_button.caption)) {
        plat_clear_keybuf();
        if (SAVE) {
            // The name saved stays in the field.
            save_named();
            frm2_dirinfo();
            frm2_drawdir();
        } else {
            load_named();
        }
    }

    // 15. Help, then the widgets, the pointer and a listing again (not repainted).
    if (keyhit(0, 0, 0, 0, KEY_F1, "")) {
        frm2_help();
        frm2_init();
    }

    // 16. Typing a name, in Save mode.
    if (SAVE)
        filelist_name_step(view());
    return result;
}

// --- opening and closing ---------------------------------------------------

namespace
{

// Red, green or blue of any of the 256 entries differs from the backup.
bool palette_changed()
{
    for (int i = 0; i < PAL_SIZE; i++)
        if (global_pal[i].r != backup_pal[i].r || global_pal[i].g != backup_pal[i].g ||
            global_pal[i].b != backup_pal[i].b)
            return true;
    return false;
}

} // namespace

namespace
{

// The area beneath back on the screen, the bitmap released.
void put_back()
{
    plat_show_mouse(false);
    frm2_bg.restore();
    filelist_name_closed();
    plat_show_mouse(true);
}

} // namespace

void frm2_close()
{
    if (palette_changed() && msg_box("Keep changes made to the palette?", "Yes", "No") == 2) {
        std::memcpy(global_pal, backup_pal, sizeof(PALETTE));
        plat_set_pallete(global_pal);
    }
    put_back();
}

void frm2_open()
{
    CurrentPage = 1;
    CurrentCol = 0;
    LOAD = -1;
    SAVE = 0;
    filelist_set_name("");
    filelist_clear();
    curfile = curlist = 0;
    std::memcpy(backup_pal, global_pal, sizeof(PALETTE));
    history_begin(PART_PALETTE); // the visit is one step, a palette loaded in it too
    // The key that opened the editor (the "p" of P) is still in the buffer.
    plat_clear_keybuf();
}

void frm2_handle()
{
    plat_set_context("palette editor");
    frm2_open();
    try {
        frm2_init();
        frm2_draw();
        // In Save mode the name field's step waits a frame each pass; in Load
        // mode nothing waits, so the pass polls.
        while (true) {
            if (!SAVE)
                plat_poll();
            if (frm2_pass())
                break;
        }
    } catch (...) {
        put_back(); // the input ended meanwhile: the area beneath is given back
        throw;
    }
    frm2_close();
    history_commit();
}
