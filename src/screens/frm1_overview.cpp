// frm1: the overview (O), a screen of its own over the map screen's map panel:
// the whole map at the largest whole number of pixels per cell that fits the
// panel's cell area, each cell in its tile's colour (model/tile_colours), and
// the part the view shows framed in LIGHT_COLOR. A click, or the frame moved
// with the wheel and the arrow keys and taken with Enter, puts the view there,
// clamped as the scroll steps clamp it; Esc or O leave it as it was; F1 shows
// its help. Called by the map screen's key table.
//
// Sections: geometry | drawing | the loop
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "model/state.h"
#include "model/tile_colours.h"
#include "platform/platform.h"
#include "screens/frm1.h"
#include "screens/help.h"

namespace
{

// --- geometry ------------------------------------------------------------------

// The map panel, and the area its cells are centred in (as frm1.cpp lays it out).
const int PANEL_X1 = 20, PANEL_Y1 = 40, PANEL_X2 = 635, PANEL_Y2 = 460;
const int VIEW_X = 25, VIEW_Y = 45, VIEW_W = 605, VIEW_H = 410;

// The furthest first column / row the scroll steps reach (1-based): the view's
// last column on the map's last one, or 1 when the map fits.
int last_start_x()
{
    return std::max(1, mapsize_x - totalcount_x + 1);
}
int last_start_y()
{
    return std::max(1, mapsize_y - totalcount_y + 1);
}

} // namespace

Frm1Overview frm1_overview_geometry()
{
    Frm1Overview o;
    o.cell = std::min(VIEW_W / mapsize_x, VIEW_H / mapsize_y);
    o.x = (VIEW_W - o.cell * mapsize_x) / 2 + VIEW_X;
    o.y = (VIEW_H - o.cell * mapsize_y) / 2 + VIEW_Y;
    return o;
}

void frm1_overview_clamp(int &fx, int &fy)
{
    frm1_geometry();
    fx = std::clamp(fx, 1, last_start_x());
    fy = std::clamp(fy, 1, last_start_y());
}

// --- drawing -------------------------------------------------------------------

namespace
{

// The colour a cell shows: its tile in the current plane, or with the
// all-planes view the tile of the highest plane up to the current one that
// draws anything over the planes beneath (one not all index 0), else plane 1's;
// DARK_COLOR where the map screen would draw an empty cell.
int cell_colour(const MapCell &cell)
{
    auto shown = [&](int p) {
        int t = cell.plane[p];
        return t > 0 && t <= numtiles && tile_array[t] ? t : 0;
    };
    int t = 0;
    if (frm1_allplanes) {
        for (int p = curdepth; p > 0 && t == 0; p--)
            if (shown(p) && !tile_all_zero(shown(p)))
                t = shown(p);
        if (t == 0)
            t = shown(0);
    } else {
        t = shown(curdepth);
    }
    return t ? tile_colour(t) : DARK_COLOR;
}

void fill(int x1, int y1, int x2, int y2, int colour)
{
    for (int y = y1; y <= y2; y++)
        std::memset(vscreen->line[y] + x1, colour, size_t(x2 - x1 + 1));
}

} // namespace

void frm1_overview_draw(int fx, int fy)
{
    tile_colours_update();
    frm1_geometry(); // the view's size, for the frame
    const Frm1Overview o = frm1_overview_geometry();
    plat_show_mouse(false);
    drawbox_up(PANEL_X1, PANEL_Y1, PANEL_X2, PANEL_Y2, "");
    const int k = o.cell;
    const MapCell empty = [] {
        MapCell c;
        clear_cell(c);
        return c;
    }();
    for (int col = 0; col < mapsize_x; col++) {
        const bool cleared = mapinfo.column_cleared(col); // read without making it
        const int x = o.x + col * k;
        for (int row = 0; row < mapsize_y; row++) {
            const int y = o.y + row * k;
            fill(x, y, x + k - 1, y + k - 1, cell_colour(cleared ? empty : mapinfo[col][row]));
        }
    }
    // The frame lies on the pixels just outside the cells the view shows.
    const int c1 = fx - 1, r1 = fy - 1;
    const int c2 = std::min(c1 + totalcount_x, mapsize_x) - 1;
    const int r2 = std::min(r1 + totalcount_y, mapsize_y) - 1;
    rect(vscreen, o.x + c1 * k - 1, o.y + r1 * k - 1, o.x + (c2 + 1) * k, o.y + (r2 + 1) * k,
         LIGHT_COLOR);

    char line[96];
    std::snprintf(line, sizeof line, "Overview  X: %d  Y: %d    Enter: go there   Esc: back", fx,
                  fy);
    rectfill(vscreen, 48, 468, 590, 479, BLIGHT_COLOR);
    textout_ex(vscreen, font, line, 48, 468, BLACK_COLOR, -1);
    textout_ex(vscreen, font, line, 50, 470, LIGHT_COLOR, -1);
    plat_show_mouse(true);
}

// --- the loop ------------------------------------------------------------------

namespace
{

// The frame centred on the cell under (px, py), clamped; false when the point
// is on no cell.
bool frame_at(int px, int py, int &fx, int &fy)
{
    const Frm1Overview o = frm1_overview_geometry();
    if (px < o.x || py < o.y)
        return false;
    const int col = (px - o.x) / o.cell, row = (py - o.y) / o.cell;
    if (col >= mapsize_x || row >= mapsize_y)
        return false;
    frm1_geometry();
    fx = col + 1 - totalcount_x / 2;
    fy = row + 1 - totalcount_y / 2;
    frm1_overview_clamp(fx, fy);
    return true;
}

void init_pointer(int fx, int fy)
{
    set_screen_range(PANEL_X1, PANEL_Y1, PANEL_X2, PANEL_Y2);
    const Frm1Overview o = frm1_overview_geometry();
    frm1_geometry();
    const int cx = o.x + (fx - 1 + std::min(totalcount_x, mapsize_x - fx + 1) / 2) * o.cell;
    const int cy = o.y + (fy - 1 + std::min(totalcount_y, mapsize_y - fy + 1) / 2) * o.cell;
    plat_position_mouse(std::clamp(cx, PANEL_X1, PANEL_X2), std::clamp(cy, PANEL_Y1, PANEL_Y2));
}

bool shift_down()
{
    return plat_key(KEY_LSHIFT) || plat_key(KEY_RSHIFT);
}

} // namespace

void frm1_overview()
{
    plat_set_context("overview");
    int fx = curmap_x, fy = curmap_y;
    frm1_overview_clamp(fx, fy);
    frm1_overview_draw(fx, fy);
    init_pointer(fx, fy);

    bool take = false;
    for (;;) {
        plat_poll();
        const int ox = fx, oy = fy;
        const int wheel = plat_mouse_wheel();
        // A press on the map: the frame follows the pointer while the button
        // is held, and the view goes where it is let go (on a cell).
        if (plat_mouse_b() & 1) {
            bool on = false;
            while (plat_mouse_b() & 1) {
                int nx = fx, ny = fy;
                on = frame_at(plat_mouse_x(), plat_mouse_y(), nx, ny);
                if (on && (nx != fx || ny != fy)) {
                    fx = nx;
                    fy = ny;
                    frm1_overview_draw(fx, fy);
                }
                plat_poll();
            }
            if (on && frame_at(plat_mouse_x(), plat_mouse_y(), fx, fy)) {
                take = true;
                break;
            }
            continue;
        }
        // Away from the person: up, or left with Shift, as on the map screen.
        if (wheel != 0) {
            if (shift_down())
                fx -= wheel;
            else
                fy -= wheel;
        }
        if (keyhit(0, 0, 0, 0, KEY_UP, ""))
            fy--;
        if (keyhit(0, 0, 0, 0, KEY_DOWN, ""))
            fy++;
        if (keyhit(0, 0, 0, 0, KEY_LEFT, ""))
            fx--;
        if (keyhit(0, 0, 0, 0, KEY_RIGHT, ""))
            fx++;
        if (keyhit(0, 0, 0, 0, KEY_ENTER, "") || keyhit(0, 0, 0, 0, KEY_ENTER_PAD, "")) {
            take = true;
            break;
        }
        if (keyhit(0, 0, 0, 0, KEY_ESC, "") || keyhit(0, 0, 0, 0, KEY_O, ""))
            break;
        if (keyhit(0, 0, 0, 0, KEY_F1, "")) {
            frm1_overview_help();
            plat_set_context("overview");
            init_pointer(fx, fy);
        }
        frm1_overview_clamp(fx, fy);
        if (fx != ox || fy != oy)
            frm1_overview_draw(fx, fy);
    }
    plat_clear_keybuf();

    // As a scroll step: the block goes when the view moves.
    if (take && (fx != curmap_x || fy != curmap_y)) {
        highlight = 0;
        curmap_x = fx;
        curmap_y = fy;
    }
    frm1_init();
    frm1_redraw();
}
