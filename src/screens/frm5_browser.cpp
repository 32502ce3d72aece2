// frm5: the tile set browser, a pop-up window over the map screen in which the
// user walks the tile set and chooses the current tile, and its tile copy
// dialog. Opened by the map screen's Choose command (frm1_cmd_browser); opens
// the tile image editor, the file selector, the copy dialog and the help page.
//
// Sections: layout (frm5_init) | drawing | table operations | commands |
//           the loop (frm5_pass, frm5_handle) | the tile copy dialog (frm5_copy)
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "model/history.h"
#include "model/state.h"
#include "platform/platform.h"
#include "screens/current_panel.h"
#include "screens/frm3.h"
#include "screens/frm4.h"
#include "screens/frm5.h"
#include "screens/help.h"
#include "ui/saved_area.h"

Widget frm5_wndw, frm5_obj1, frm5_obj2, frm5_obj3, frm5_obj4, frm5_obj5, frm5_obj6, frm5_obj7,
    frm5_obj8, frm5_obj9, frm5_objA;

namespace
{

SavedArea frm5_bg;        // the 485 x 125 screen area at (80, 180) beneath the window
std::string input_string; // the text typed into "Goto"
int input_value = 0;      // and the tile number it gave

const char CONTEXT[] = "tile set browser";

// The area saved beneath the window: every height the window can take fits.
const int BG_X = 80, BG_Y = 180, BG_W = 485, BG_H = 125;
const int WIN_X1 = 80, WIN_X2 = 560;

// The strip: a 470-pixel run from x 85, tiles at wy1 + 20.
const int STRIP_X = 85, STRIP_W = 470, STRIP_DY = 20;

// The label's erase area reaches x 293, so "Current Tile: 4096" (18 characters
// from x 150) leaves nothing of a longer number behind.
const int LABEL_X1 = 150, LABEL_X2 = 293, LABEL_DY1 = 5, LABEL_DY2 = 15;

const int GOTO_DX = 343, GOTO_DY = -13, GOTO_DIGITS = 4;

int wy1()
{
    return frm5_wndw.y1;
}
int wy2()
{
    return frm5_wndw.y2;
}

void all_widgets(void (*draw)(const Widget &))
{
    for (const Widget *w : {&frm5_wndw, &frm5_obj1, &frm5_obj2, &frm5_obj3, &frm5_obj4, &frm5_obj5,
                            &frm5_obj6, &frm5_obj7, &frm5_obj8, &frm5_obj9, &frm5_objA})
        draw(*w);
}

bool inside(const Widget &w, int x, int y)
{
    return x >= w.x1 && x <= w.x2 && y >= w.y1 && y <= w.y2;
}

void confine_to_window()
{
    set_screen_range(WIN_X1, wy1(), WIN_X2, wy2());
}

} // namespace

// --- layout ----------------------------------------------------------------

void frm5_init()
{
    const int y1 = 220 - tilesize_y / 2, y2 = 260 + tilesize_y / 2;
    frm5_wndw = {WIN_X1, y1, WIN_X2, y2, ""};
    frm5_obj1 = {85, y2 - 17, 115, y2 - 3, "Ins"};
    frm5_obj2 = {120, y2 - 17, 150, y2 - 3, "Del"};
    frm5_obj3 = {170, y2 - 17, 210, y2 - 3, "Edit"};
    frm5_obj4 = {230, y2 - 17, 270, y2 - 3, "Load"};
    frm5_obj5 = {275, y2 - 17, 315, y2 - 3, "Save"};
    frm5_obj6 = {515, y2 - 17, 555, y2 - 3, "Done"};
    frm5_obj7 = {335, y2 - 17, 385, y2 - 3, "Goto"};
    frm5_obj8 = {390, y2 - 17, 430, y2 - 3, "Copy"};
    frm5_obj9 = {85, y1 + 3, 100, y1 + 17, "<"};
    frm5_objA = {540, y1 + 3, 555, y1 + 17, ">"};
    confine_to_window();
    plat_position_mouse(320, (y1 + y2) / 2);
}

// --- drawing ---------------------------------------------------------------

void frm5_draw()
{
    plat_show_mouse(false);
    frm5_bg.save(BG_X, BG_Y, BG_W, BG_H);
    all_widgets(drawbox_up);
    plat_show_mouse(true);
    frm5_tiledraw();
}

void frm5_redraw()
{
    plat_show_mouse(false);
    frm5_bg.put_back();
    all_widgets(drawbox_up);
    frm5_tiledraw();
    plat_show_mouse(true);
}

namespace
{

// The strip's slots: n of them, slot k's left edge at x0 + k * pitch, its top at top.
struct Strip {
    int pitch, n, x0, top;
};

Strip strip()
{
    const int pitch = tilesize_x + 4;
    const int n = STRIP_W / pitch;
    return {pitch, n, STRIP_X + (STRIP_W - n * pitch) / 2, wy1() + STRIP_DY};
}

// The tile number slot k shows (outside 1..numtiles: an empty slot).
int slot_tile(const Strip &s, int k)
{
    return curtile - s.n / 2 + 1 + k;
}

} // namespace

void frm5_tiledraw()
{
    const int tx = tilesize_x, ty = tilesize_y;
    const Strip s = strip();
    const int pitch = s.pitch, n = s.n, x0 = s.x0, top = s.top;
    const int cur_slot = n / 2 - 1;

    plat_show_mouse(false);
    for (int k = 0; k < n; k++) {
        const int left = x0 + k * pitch;
        const int t = slot_tile(s, k);
        if (k == cur_slot) {
            rect(vscreen, left - 2, top - 2, left + tx + 1, top + ty + 1, BLIGHT_COLOR);
            rect(vscreen, left - 1, top - 1, left + tx, top + ty, BLIGHT_COLOR);
        }
        if (t < 1 || t > numtiles || !tile_array[t])
            rectfill(vscreen, left, top, left + tx - 1, top + ty - 1, DARK_COLOR);
        else
            draw_tile(left, top, tile_array[t], vscreen);
    }

    char label[32];
    std::snprintf(label, sizeof label, "Current Tile: %d", curtile);
    rectfill(vscreen, LABEL_X1, wy1() + LABEL_DY1, LABEL_X2, wy1() + LABEL_DY2, MEDIUM_COLOR);
    textout_ex(vscreen, font, label, LABEL_X1, wy1() + LABEL_DY1, BLACK_COLOR, -1);

    plat_show_mouse(true);
    current_panel_refresh();
}

void frm5_close()
{
    plat_show_mouse(false);
    frm5_bg.restore();
    plat_show_mouse(true);
}

// --- table operations ------------------------------------------------------
// Only the table's pointers move; a block is freed only when its tile goes.

Frm5Change frm5_insert_blank()
{
    if (numtiles >= MAX_TILES)
        return FRM5_FULL;
    TILE blank = new_tile(); // before anything changes
    if (!blank)
        return FRM5_NO_MEMORY;
    if (curtile >= numtiles) {
        numtiles++;
        tile_array[numtiles] = blank;
        curtile = numtiles;
        return FRM5_DONE;
    }
    std::memmove(&tile_array[curtile + 1], &tile_array[curtile],
                 sizeof(TILE) * static_cast<size_t>(numtiles - curtile + 1));
    tile_array[curtile] = blank;
    numtiles++;
    return FRM5_DONE;
}

Frm5Change frm5_delete_current()
{
    if (numtiles < 2)
        return FRM5_ONLY_TILE;
    free_tile(tile_array[curtile]);
    std::memmove(&tile_array[curtile], &tile_array[curtile + 1],
                 sizeof(TILE) * static_cast<size_t>(numtiles - curtile));
    tile_array[numtiles] = nullptr;
    numtiles--;
    if (curtile > numtiles)
        curtile = numtiles;
    return FRM5_DONE;
}

// --- commands --------------------------------------------------------------

namespace
{

void cmd_insert()
{
    if (msg_box("Insert A Blank Tile?", "Yes", "No") == 1) {
        history_begin(PART_TILES);
        const Frm5Change change = frm5_insert_blank();
        history_commit();
        switch (change) {
        case FRM5_FULL:
            msg_box("You Cannot Have More Than 4096 Tiles!", "Ok", "");
            break;
        case FRM5_NO_MEMORY:
            msg_box("Not Enough Memory For A New Tile!", "Ok", "");
            break;
        default:
            frm5_tiledraw();
        }
    }
    plat_position_mouse(95, wy2() - 10);
}

void cmd_delete()
{
    if (msg_box("Delete Current Tile Image?", "Yes", "No") == 1) {
        history_begin(PART_TILES);
        const Frm5Change change = frm5_delete_current();
        history_commit();
        if (change == FRM5_ONLY_TILE)
            msg_box("You Must Have At Least One Active Tile!", "Ok", "");
        else
            frm5_tiledraw();
    }
    plat_position_mouse(145, wy2() - 10);
}

void cmd_edit()
{
    frm3_handle();
    plat_set_context(CONTEXT);
    frm5_init();
    frm5_tiledraw();
}

// The file selector for tile list files; its answer, or "".
void choose_file(const char *mode)
{
    wildcard = "*.tl";
    modeflag = mode;
    filename = frm4_handle();
    plat_set_context(CONTEXT);
}

void cmd_load()
{
    choose_file("Load");
    if (!filename.empty() &&
        msg_box("Existing Tile Data Will Be Lost!  Are You Sure?", "Yes", "No") == 1) {
        history_begin(PART_TILES);
        frm5_loadtile(filename.c_str());
        history_commit();
    }
    frm5_init();
    frm5_redraw();
}

void cmd_save()
{
    // Refused before the selector: no name the user picks could hold the set.
    if (!frm5_refuse_too_many()) {
        choose_file("Save");
        if (!filename.empty() && frm5_savetile(filename.c_str()) != 0)
            msg_box("Unable To Save!", "Ok", "");
    }
    frm5_init();
}

int clamp_tile(int t)
{
    if (t > numtiles)
        t = numtiles;
    if (t < 1)
        t = 1;
    return t;
}

void cmd_goto()
{
    drawbox_down(frm5_obj7.x1, frm5_obj7.y1, frm5_obj7.x2, frm5_obj7.y2, "");
    input_string = get_numstr(GOTO_DX, wy2() + GOTO_DY, BLACK_COLOR, GOTO_DIGITS);
    wait_entry_keys_up(); // the Enter that ended the number is not "Done"
    input_value = input_string.empty() ? curtile : std::atoi(input_string.c_str());
    curtile = clamp_tile(input_value);
    frm5_init();
    frm5_redraw();
}

void cmd_copy()
{
    frm5_copy();
    plat_set_context(CONTEXT);
    frm5_init();
    frm5_redraw();
}

void step_tile(int step)
{
    if (step < 0 && curtile > 1)
        curtile--;
    if (step > 0 && curtile < numtiles)
        curtile++;
}

// The right button held over "<" or ">": one step per frame until it is up.
void repeat_step(const Widget &w, int step)
{
    plat_set_mouse_range(w.x1, w.y1, w.x2, w.y2);
    do {
        drawbox_down(w);
        step_tile(step);
        frm5_tiledraw();
        plat_vsync();
    } while (plat_mouse_b() & 2);
    drawbox_up(w);
    confine_to_window();
}

// A left click on a slot that shows a tile: on release that tile is current.
void strip_click()
{
    if (!(plat_mouse_b() & 1))
        return;
    const Strip s = strip();
    const int mx = plat_mouse_x(), my = plat_mouse_y();
    if (my < s.top || my > s.top + tilesize_y - 1 || mx < s.x0)
        return;
    const int k = (mx - s.x0) / s.pitch, left = s.x0 + k * s.pitch;
    const int t = slot_tile(s, k);
    if (k >= s.n || mx > left + tilesize_x - 1 || t < 1 || t > numtiles)
        return;
    plat_set_mouse_range(left, s.top, left + tilesize_x - 1, s.top + tilesize_y - 1);
    while (plat_mouse_b() & 1)
        plat_poll();
    confine_to_window();
    curtile = t;
    frm5_tiledraw();
}

// The wheel's notches: each one tile, up (away from the person) as "<", down as ">".
void wheel_steps(int notches)
{
    if (notches == 0)
        return;
    for (; notches > 0; notches--)
        step_tile(-1);
    for (; notches < 0; notches++)
        step_tile(1);
    frm5_tiledraw();
}

void cmd_help()
{
    frm5_help();
    plat_set_context(CONTEXT);
    frm5_init();
    frm5_tiledraw();
}

} // namespace

// --- the loop --------------------------------------------------------------

bool frm5_pass()
{
    // The pointer and buttons, once: the right-button repeats use them.
    const int mx = plat_mouse_x(), my = plat_mouse_y(), mb = plat_mouse_b();
    const int wheel = plat_mouse_wheel();
    bool done = false;

    if (clicked(frm5_obj1) || keyhit(frm5_obj1, KEY_I) || keyhit(frm5_obj1, KEY_INSERT))
        cmd_insert();
    if (clicked(frm5_obj2) || keyhit(frm5_obj2, KEY_D) || keyhit(frm5_obj2, KEY_DEL))
        cmd_delete();
    if (clicked(frm5_obj3) || keyhit(frm5_obj3, KEY_E))
        cmd_edit();
    if (clicked(frm5_obj4) || keyhit(frm5_obj4, KEY_F5))
        cmd_load();
    if (clicked(frm5_obj5) || keyhit(frm5_obj5, KEY_F4))
        cmd_save();
    if (clicked(frm5_obj6) || keyhit(frm5_obj6, KEY_ENTER))
        done = true;
    if (clicked(frm5_obj7) || keyhit(frm5_obj7, KEY_G))
        cmd_goto();
    if (clicked(frm5_obj8) || keyhit(frm5_obj8, KEY_C))
        cmd_copy();
    if (clicked(frm5_obj9) || keyhit(frm5_obj9, KEY_MINUS_PAD)) {
        step_tile(-1);
        frm5_tiledraw();
    }
    if (clicked(frm5_objA) || keyhit(frm5_objA, KEY_PLUS_PAD)) {
        step_tile(1);
        frm5_tiledraw();
    }
    if ((mb & 2) && inside(frm5_obj9, mx, my))
        repeat_step(frm5_obj9, -1);
    if ((mb & 2) && inside(frm5_objA, mx, my))
        repeat_step(frm5_objA, 1);
    wheel_steps(wheel);
    strip_click();
    if (keyhit(0, 0, 0, 0, KEY_F1, ""))
        cmd_help();
    return done;
}

void frm5_handle()
{
    plat_set_context(CONTEXT);
    frm5_init();
    frm5_draw();
    bool done = false;
    while (!done) {
        plat_poll();
        done = frm5_pass();
    }
    frm5_close();
}

// --- the tile copy dialog --------------------------------------------------
// Placed from the browser window's top edge wy1; it reaches 40 pixels above it.

void frm5_copy()
{
    plat_set_context("tile copy dialog");
    const int y = wy1();
    int number[2] = {curtile, curtile}; // source, destination
    const Widget frame = {240, y - 40, 400, y + 30, ""};
    const Widget field[2] = {{270, y - 10, 310, y + 4, ""}, {330, y - 10, 370, y + 4, ""}};
    const int text_x[2] = {275, 335}, text_y = y - 6;
    const Widget done = {278, y + 11, 318, y + 25, "Done"};
    const Widget cancel = {323, y + 11, 363, y + 25, "Cncl"};

    auto print_number = [&](int i) {
        char s[16];
        std::snprintf(s, sizeof s, "%d", number[i]);
        plat_show_mouse(false);
        textout_ex(vscreen, font, s, text_x[i], text_y, BLACK_COLOR, -1);
        plat_show_mouse(true);
    };

    // The pointer is held to the dialog until the first click; clicked then
    // gives it the browser's window (the mouserange_ globals stay the browser's).
    plat_show_mouse(false);
    plat_set_mouse_range(frame.x1, frame.y1, frame.x2, frame.y2);
    plat_position_mouse(320, y + 5);
    // Put back on every way out, also when the input ends while the dialog waits.
    SavedArea saved(frame.x1, frame.y1, 165, 75);

    drawbox_up(frame);
    drawbox_up(field[0]);
    drawbox_up(field[1]);
    drawbox_up(done);
    drawbox_up(cancel);
    plat_show_mouse(false);
    textout_ex(vscreen, font, "Copy Tile:", 280, y - 35, BLACK_COLOR, -1);
    textout_ex(vscreen, font, "Source", 266, y - 20, BLACK_COLOR, -1);
    textout_ex(vscreen, font, " Dest", 326, y - 20, BLACK_COLOR, -1);
    plat_show_mouse(true);
    print_number(0);
    print_number(1);

    for (;;) {
        plat_poll();
        for (int i = 0; i < 2; i++) {
            if (!clicked(field[i]))
                continue;
            drawbox_down(field[i]);
            std::string typed = get_numstr(text_x[i], text_y, BLACK_COLOR, 2);
            wait_entry_keys_up(); // the Enter or Esc that ended it is not "Done"/"Cncl"
            if (!typed.empty())
                number[i] = std::atoi(typed.c_str());
            number[i] = clamp_tile(number[i]);
            drawbox_up(field[i]);
            print_number(i);
        }
        if (clicked(done) || keyhit(done, KEY_ENTER)) {
            // Into the block the destination already has: no allocation, and a
            // tile copied onto itself stays as it was.
            history_begin_tile(number[1]);
            if (number[0] != number[1])
                std::memcpy(tile_array[number[1]], tile_array[number[0]],
                            static_cast<size_t>(tilesize_x) * tilesize_y);
            history_commit();
            break;
        }
        if (clicked(cancel) || keyhit(cancel, KEY_ESC))
            break;
    }

    plat_show_mouse(false);
    saved.restore();
    confine_to_window();
    plat_position_mouse(320, (wy1() + wy2()) / 2);
    plat_show_mouse(true);
}
