// frm1: the map screen. Owns its layout and widgets, composes the picture in
// `background` and runs the main loop that every other screen is opened from.
// Called by main (frm1_handle); the other screens call frm1_init/frm1_redraw.
//
// Sections: layout (frm1_init) | drawing (frm1_draw, frm1_redraw) | main loop
#include "screens/frm1.h"

#include <cstdio>
#include <cstring>

#include "app/args.h"
#include "app/recovery.h"
#include "model/state.h"
#include "platform/platform.h"
#include "screens/current_panel.h"

BITMAP *background = nullptr;
int grid = 1;
int totalcount_x = 0, totalcount_y = 0;
int xvalue = 0, yvalue = 0;
// highlight is -1 while a block is marked and 0 at start. The corners are 0-based map cells, both
// ends included, and the redraw needs x1 <= x2 and y1 <= y2 to frame anything.
int highlight = 0, highlight_x1 = 0, highlight_y1 = 0, highlight_x2 = 0, highlight_y2 = 0;
std::string wfile;

Widget frm1_obj1, frm1_obj2, frm1_obj3, frm1_obj4, frm1_obj5, frm1_obj6, frm1_obj7, frm1_obj8,
    frm1_obj9;
const char *frm1_mnu2[4], *frm1_mnu3[5], *frm1_mnu4[3], *frm1_mnu5[2], *frm1_mnu6[2];

namespace
{

const char TITLE[] = "Gridloom - Tile Map Editor";

int curxvalue = 0, curyvalue = 0; // the screen place of the cell being drawn

// The map panel and the area the cells are centred in.
const int PANEL_X1 = 20, PANEL_Y1 = 40, PANEL_X2 = 635, PANEL_Y2 = 460;
const int VIEW_X = 25, VIEW_Y = 45, VIEW_W = 605, VIEW_H = 410;

} // namespace

void frm1_init()
{
    frm1_obj1 = {2, 2, 637, 19, TITLE};
    frm1_obj2 = {5, 24, 45, 38, "File"};
    frm1_obj3 = {50, 24, 100, 38, "Tiles"};
    frm1_obj4 = {105, 24, 145, 38, "Misc"};
    frm1_obj5 = {150, 24, 190, 38, "Help"};
    frm1_obj6 = {2, 45, 17, 60, "-"};
    frm1_obj7 = {2, 440, 17, 455, "+"};
    frm1_obj8 = {22, 462, 37, 477, "<"};
    frm1_obj9 = {618, 462, 633, 477, ">"};

    frm1_menu_captions();

    set_screen_range(0, 0, 639, 479);
    plat_position_mouse(320, 240);
}

void frm1_draw()
{
    plat_show_mouse(false);
    if (!background) {
        // Eight bits a pixel is required: fill_cell writes one byte per pixel straight into the
        // lines.
        background = create_bitmap_ex(8, 640, 480);
        current_panel_backdrop(background);
    }
    clear_to_color(background, BLIGHT_COLOR);
    const Widget *widgets[] = {&frm1_obj1, &frm1_obj2, &frm1_obj3, &frm1_obj4, &frm1_obj5,
                               &frm1_obj6, &frm1_obj7, &frm1_obj8, &frm1_obj9};
    for (const Widget *w : widgets)
        spec_drawbox_up(w->x1, w->y1, w->x2, w->y2, w->caption, background);
    frm1_redraw();
}

// Centres whole cells in the view. With 16 x 16 tiles and grid 1 the pitch is 17: 605 / 17 gives
// 35 columns with 10 pixels over, so xvalue is 5 + 25 = 30; 410 / 17 gives 24 rows with 2 over, so
// yvalue is 1 + 45 = 46. The pitch is a divisor and must not be 0.
void frm1_geometry()
{
    int px = tilesize_x + grid, py = tilesize_y + grid;
    totalcount_x = VIEW_W / px;
    totalcount_y = VIEW_H / py;
    xvalue = (VIEW_W - totalcount_x * px) / 2 + VIEW_X;
    yvalue = (VIEW_H - totalcount_y * py) / 2 + VIEW_Y;
}

namespace
{

// Fill a rectangle of an 8-bit memory bitmap, clipped; rectfill's per-call cost
// adds up over the 15,402 cells of a 4 x 4 view.
void fill_cell(BITMAP *bmp, int x1, int y1, int x2, int y2, int colour)
{
    if (x1 < bmp->cl)
        x1 = bmp->cl;
    if (y1 < bmp->ct)
        y1 = bmp->ct;
    // cr and cb are one past the last drawable pixel, while x2 and y2 are included, hence the - 1.
    if (x2 >= bmp->cr)
        x2 = bmp->cr - 1;
    if (y2 >= bmp->cb)
        y2 = bmp->cb - 1;
    // A rectangle wholly outside the clip ends up reversed; without this return its negative width
    // would become a huge memset length.
    if (x2 < x1 || y2 < y1)
        return;
    for (int y = y1; y <= y2; y++)
        std::memset(bmp->line[y] + x1, colour, static_cast<size_t>(x2 - x1 + 1));
}

// A cell with no tile: DARK_COLOR over the tile's area less the gap.
void empty_cell(int cx, int cy)
{
    fill_cell(background, cx, cy, cx + tilesize_x - grid, cy + tilesize_y - grid, DARK_COLOR);
}

// With grid 1 the frame lies in the gap around the tile, from cx - 1 to cx + 16 for a 16-pixel
// tile; with grid 0 it covers the tile's own outermost pixels.
void draw_frame(int cx, int cy)
{
    rect(background, cx - grid, cy - grid, cx + tilesize_x - 1 + grid, cy + tilesize_y - 1 + grid,
         LIGHT_COLOR);
}

} // namespace

void frm1_redraw()
{
    plat_show_mouse(false);
    // Wipes the previous cells, so view positions beyond the map's edge show bare panel.
    spec_drawbox_down(PANEL_X1, PANEL_Y1, PANEL_X2, PANEL_Y2, "", background);
    frm1_geometry();
    if (frm1_allplanes)
        frm1_view_begin();

    const int px = tilesize_x + grid, py = tilesize_y + grid;
    for (int i = 0; i < totalcount_y; i++) {
        // curmap_y counts from 1 and row from 0: with curmap_y 5, the third view row (i = 2) is
        // map row 6.
        int row = curmap_y - 1 + i;
        if (row >= mapsize_y)
            break;
        curyvalue = yvalue + i * py;
        for (int j = 0; j < totalcount_x; j++) {
            int col = curmap_x - 1 + j;
            if (col >= mapsize_x)
                break;
            curxvalue = xvalue + j * px;
            int cx = curxvalue, cy = curyvalue;
            const MapCell &cell = mapinfo[col][row];
            if (frm1_allplanes) {
                frm1_planes_cell(cell, cx, cy, empty_cell);
            } else {
                int t = cell.plane[curdepth];
                // Numbers outside the tile set count as no tile, which keeps the tile_array index
                // in range. With numtiles 40, tile 40 is drawn, while 41 and -1 give an empty
                // cell.
                if (t > numtiles || t < 0)
                    t = 0;
                if (t == 0)
                    empty_cell(cx, cy);
                else
                    draw_tile(cx, cy, tile_array[t], background);
            }
            if (frm1_markers && frm1_cell_has_data(cell))
                frm1_marker(cx, cy);
            if (highlight == -1 && col >= highlight_x1 && col <= highlight_x2 &&
                row >= highlight_y1 && row <= highlight_y2) {
                draw_frame(cx, cy);
                // One extra pixel just inside two opposite corners tells a block cell from the
                // chosen cell, which has the plain frame.
                putpixel(background, cx - grid + 1, cy - grid + 1, LIGHT_COLOR);
                putpixel(background, cx + tilesize_x - 2 + grid, cy + tilesize_y - 2 + grid,
                         LIGHT_COLOR);
            }
            if (col == xchosen && row == ychosen)
                draw_frame(cx, cy);
        }
    }

    // Drawn after the cells because it lies on top of the map panel.
    if (current_open == -1)
        current_panel_draw(background);

    char status[160]; // the longest line the numbers can make fits
    // xchosen, ychosen and curdepth count from 0 and are shown from 1; curmap_x and curmap_y
    // already count from 1.
    std::snprintf(status, sizeof status,
                  "X: %d(%d)  Y: %d(%d)    X Size: %d  Y Size: %d    Plane #%d", xchosen + 1,
                  curmap_x, ychosen + 1, curmap_y, mapsize_x, mapsize_y, curdepth + 1);
    rectfill(background, 48, 468, 590, 479, BLIGHT_COLOR);
    // The dark copy goes first as a shadow, two pixels up and left; background -1 leaves it
    // visible around the light text.
    textout_ex(background, font, status, 48, 468, BLACK_COLOR, -1);
    textout_ex(background, font, status, 50, 470, LIGHT_COLOR, -1);

    blit(background, vscreen, 0, 0, 0, 0, 640, 480);
    plat_show_mouse(true);
}

void frm1_close()
{
    if (background) {
        // Withdrawn before the bitmap is destroyed, or a later panel refresh would copy from freed
        // memory.
        current_panel_backdrop(nullptr);
        destroy_bitmap(background);
        background = nullptr;
    }
}

namespace
{

bool control_down()
{
    return plat_key(KEY_LCONTROL) || plat_key(KEY_RCONTROL);
}

// The single-key commands, in the order a pass tests them. A key of a menu
// item has no command here: it runs the item's (frm1_menu.cpp). Esc is the
// File menu's Quit; the window's close button asks the same.
// A key with Shift held at its press or its release runs shift_run when it has one.
struct KeyCommand {
    int keycode;
    void (*run)() = nullptr;
    void (*shift_run)() = nullptr;
};

bool shift_down()
{
    return plat_key(KEY_LSHIFT) || plat_key(KEY_RSHIFT);
}

const KeyCommand KEYS[] = {
    {KEY_MINUS_PAD, frm1_prevtile},
    {KEY_PLUS_PAD, frm1_nexttile},
    {KEY_OPENBRACE, frm1_prevplane},
    {KEY_CLOSEBRACE, frm1_nextplane},
    {KEY_DOWN, [] { frm1_cursor(KEY_DOWN); }},
    {KEY_UP, [] { frm1_cursor(KEY_UP); }},
    {KEY_RIGHT, [] { frm1_cursor(KEY_RIGHT); }},
    {KEY_LEFT, [] { frm1_cursor(KEY_LEFT); }},
    {KEY_PGUP, [] { frm1_cursor(KEY_PGUP); }},
    {KEY_PGDN, [] { frm1_cursor(KEY_PGDN); }},
    {KEY_HOME, [] { frm1_cursor(KEY_HOME); }},
    {KEY_END, [] { frm1_cursor(KEY_END); }},
    {KEY_SPACE, frm1_paint},
    {KEY_ESC},
    {KEY_E},
    {KEY_I},
    {KEY_G},
    {KEY_C},
    {KEY_V},
    {KEY_A},
    {KEY_Z},
    {KEY_N},
    {KEY_P},
    {KEY_F1},
    {KEY_F2},
    {KEY_F3},
    {KEY_F4},
    {KEY_F5},
    {KEY_ENTER, frm1_pickup},
    {KEY_L, frm1_toggleplanes},
    {KEY_D, frm1_togglemarkers},
    {KEY_Y}, // Ctrl+Y redoes; Y alone does nothing
    {KEY_B, frm1_fill, frm1_replace},
    {KEY_R, frm1_togglerandom},
    {KEY_1, [] { frm1_plane(0); }},
    {KEY_2, [] { frm1_plane(1); }},
    {KEY_3, [] { frm1_plane(2); }},
    {KEY_4, [] { frm1_plane(3); }},
    {KEY_5, [] { frm1_plane(4); }},
    {KEY_6, [] { frm1_plane(5); }},
    {KEY_7, [] { frm1_plane(6); }},
    {KEY_8, [] { frm1_plane(7); }},
    {KEY_9, [] { frm1_plane(8); }},
    {KEY_0, [] { frm1_plane(9); }},
    {KEY_O, frm1_overview},
    {KEY_U, frm1_toggleedges},
};

} // namespace

void frm1_pass()
{
    // The pointer and buttons, once: the cells and the held scroll buttons use them.
    int mx = plat_mouse_x(), my = plat_mouse_y(), mb = plat_mouse_b();
    int wheel = plat_mouse_wheel();
    frm1_cells(mx, my, mb);

    if (clicked(frm1_obj1) || keyhit(frm1_obj1, KEY_SLASH))
        frm1_menu_command(KEY_SLASH)();
    if (clicked(frm1_obj2) || keyhit(frm1_obj2, KEY_F))
        frm1_filemenu();
    if (clicked(frm1_obj3) || keyhit(frm1_obj3, KEY_T))
        frm1_tilesmenu();
    if (clicked(frm1_obj4) || keyhit(frm1_obj4, KEY_M))
        frm1_miscmenu();
    if (clicked(frm1_obj5) || keyhit(frm1_obj5, KEY_H))
        frm1_helpmenu();

    frm1_scrollbuttons(mx, my, mb);
    frm1_wheel(wheel);

    // Held keys: these act again on every pass while down.
    if (control_down() && plat_key(KEY_DEL) && highlight == -1)
        frm1_resetblock();
    if (control_down() && plat_key(KEY_INSERT) && highlight == -1)
        frm1_copy();
    if (plat_key(KEY_INSERT))
        frm1_paste();

    for (const KeyCommand &k : KEYS) {
        const int mods = frm1_history_mods(); // Ctrl+Z undoes, Ctrl+Y and Ctrl+Shift+Z redo
        const bool shift = shift_down();
        bool hit = keyhit(0, 0, 0, 0, k.keycode, "") != 0;
        if (k.keycode == KEY_ESC && plat_take_close_request())
            hit = true;
        if (!hit || frm1_history_key(k.keycode, mods))
            continue;
        void (*run)() = k.run ? k.run : frm1_menu_command(k.keycode);
        if (k.shift_run && (shift || shift_down()))
            run = k.shift_run;
        if (run)
            run();
    }
}

void frm1_handle()
{
    plat_set_context("map screen");
    grid = 1;
    frm1_allplanes = frm1_markers = 0;
    frm1_init();
    clear_all_cells();
    recovery_restore_map();
    // The files named on the command line are in before the first picture, so
    // that it shows them; their messages and questions come over it.
    args_apply_files();
    frm1_draw();
    xchosen = ychosen = 0;
    highlight = highlight_x1 = highlight_y1 = highlight_x2 = highlight_y2 = 0;
    frm1_edit_reset();
    if (args_tell_files())
        frm1_redraw();
    if (!args_map_name.empty())
        wfile = args_map_name; // a Tiled map's name as a map file of ours
    recovery_tell_unsafe();

    while (!frm1_quitflag) {
        plat_poll();
        plat_set_context("map screen");
        frm1_pass();
        if (!frm1_quitflag)
            recovery_tell_unsafe();
    }
    frm1_close();
}
