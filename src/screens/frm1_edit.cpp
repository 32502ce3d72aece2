// frm1: what the map screen's loop does to the map and the view: selecting,
// painting, the highlighted block, the clipboard, clearing, tile and plane
// steps, the cursor keys, scrolling, the two toggles, pick-up and quit.
// Called by frm1_handle (frm1.cpp) and the menus (frm1_menu.cpp).
//
// Sections: state | visible range | view cells | block and clipboard |
//           steps and cursor | scroll buttons | toggles, pick-up, quit
#include <algorithm>

#include "model/edges.h"
#include "model/history.h"
#include "model/state.h"
#include "platform/platform.h"
#include "screens/frm1.h"

bool frm1_quitflag = false;
bool frm1_clipfilled = false;
int frm1_clipw = 0, frm1_cliph = 0;

namespace
{

// --- state ---------------------------------------------------------------

// A Shift-click held over several passes: the block always spans from the cell
// that was selected when the press began to the cell under the pointer.
bool dragging = false;
int anchor_x = 0, anchor_y = 0;

void confine_to_screen()
{
    plat_set_mouse_range(0, 0, 639, 479);
}

// Confine the pointer to the cell at (cx, cy) until the button is up.
void hold_in_cell(int cx, int cy, int button)
{
    plat_set_mouse_range(cx, cy, cx + tilesize_x, cy + tilesize_y);
    while (plat_mouse_b() & button)
        plat_poll();
}

// Every cell of the block, or the selected cell when there is none, gets t in
// the current plane (set to zero: paints go through frm1_paint_cells); in edges
// mode the members around them are drawn again. One step.
void set_block_or_cell(int t)
{
    if (!frm1_edges_ready())
        return;
    int x1 = xchosen, y1 = ychosen, x2 = xchosen, y2 = ychosen;
    if (highlight == -1) {
        x1 = highlight_x1;
        y1 = highlight_y1;
        x2 = highlight_x2;
        y2 = highlight_y2;
    }
    int rx1 = x1, ry1 = y1, rx2 = x2, ry2 = y2;
    frm1_edges_grow(rx1, ry1, rx2, ry2);
    history_begin_cells(rx1, ry1, rx2, ry2);
    for (int x = x1; x <= x2; x++)
        for (int y = y1; y <= y2; y++)
            mapinfo[x][y].plane[curdepth] = t;
    frm1_edges_after(EdgeCells{x1, y1, x2, y2, nullptr});
    history_commit();
}

// One side of the block between the anchor a and the cell c: the two ends in
// order, then at most 24 cells counted from the lower end (so a block pulled up
// or to the left keeps the clicked cell and loses cells at the anchor's side).
void block_span(int a, int c, int &lo, int &hi)
{
    lo = std::min(a, c);
    hi = std::max(a, c);
    if (hi - lo > CLIP_MAX - 1)
        hi = lo + CLIP_MAX - 1;
}

void extend_block(int c, int r)
{
    highlight = -1;
    block_span(anchor_x, c, highlight_x1, highlight_x2);
    block_span(anchor_y, r, highlight_y1, highlight_y2);
    xchosen = highlight_x1;
    ychosen = highlight_y1;
    frm1_redraw();
}

bool shift_down()
{
    return plat_key(KEY_LSHIFT) || plat_key(KEY_RSHIFT);
}

bool in_block(int c, int r)
{
    return highlight == -1 && c >= highlight_x1 && c <= highlight_x2 && r >= highlight_y1 &&
           r <= highlight_y2;
}

} // namespace

void frm1_edit_reset()
{
    frm1_quitflag = false;
    frm1_clipfilled = false;
    frm1_clipw = frm1_cliph = 0;
    dragging = false;
    frm1_set_mode(FRM1_NORMAL); // nothing copied: nothing to draw from
}

// --- visible range -------------------------------------------------------

int frm1_firstcol()
{
    return curmap_x - 1;
}
int frm1_firstrow()
{
    return curmap_y - 1;
}

int frm1_lastcol()
{
    frm1_geometry();
    return std::min(curmap_x + totalcount_x - 2, mapsize_x - 1);
}

int frm1_lastrow()
{
    frm1_geometry();
    return std::min(curmap_y + totalcount_y - 2, mapsize_y - 1);
}

// --- view cells ----------------------------------------------------------

void frm1_select(int c, int r)
{
    highlight = 0;
    xchosen = c;
    ychosen = r;
    frm1_redraw();
}

void frm1_cells(int mx, int my, int mb)
{
    bool shift = shift_down();
    if (!((mb & 1) && shift))
        dragging = false;
    if (!(mb & 3))
        return;

    frm1_geometry();
    const int pitch_x = tilesize_x + grid, pitch_y = tilesize_y + grid;
    // With the gap off neighbouring cells share their edge pixels; the first
    // cell under the pointer (top, then left) is the one that acts.
    int c = -1, r = -1, cx = 0, cy = 0;
    for (int i = 0; i < totalcount_y && c < 0; i++) {
        int row = curmap_y - 1 + i;
        if (row >= mapsize_y)
            break;
        int y = yvalue + i * pitch_y;
        if (my < y || my > y + tilesize_y)
            continue;
        for (int j = 0; j < totalcount_x; j++) {
            int col = curmap_x - 1 + j;
            if (col >= mapsize_x)
                break;
            int x = xvalue + j * pitch_x;
            if (mx >= x && mx <= x + tilesize_x) {
                c = col;
                r = row;
                cx = x;
                cy = y;
                break;
            }
        }
    }
    if (c < 0)
        return;

    if (mb & 1) {
        bool selected = c == xchosen && r == ychosen;
        if (shift) {
            if (!dragging && !selected) {
                dragging = true;
                anchor_x = xchosen;
                anchor_y = ychosen;
            }
            if (dragging)
                extend_block(c, r);
        } else if (!selected) {
            frm1_select(c, r);
            hold_in_cell(cx, cy, 1);
            confine_to_screen();
        } else {
            frm1_paint_cells({{c, r}});
            hold_in_cell(cx, cy, 1);
            confine_to_screen();
        }
    }

    if (mb & 2) {
        if (!in_block(c, r))
            highlight = 0;
        xchosen = c;
        ychosen = r;
        frm1_redraw();
        hold_in_cell(cx, cy, 2);
        int px = plat_mouse_x(), py = plat_mouse_y();
        confine_to_screen();
        frm1_cellmenu(px, py, mx, my);
    }
}

// --- block and clipboard -------------------------------------------------

void frm1_paint()
{
    frm1_paint_cells(frm1_block_or_cell());
}

void frm1_zero()
{
    set_block_or_cell(0);
    frm1_redraw();
}

void frm1_resetblock()
{
    if (msg_box("Set Highlighted Data To Default Values?", "Yes", "No") == 1) {
        history_begin_cells(highlight_x1, highlight_y1, highlight_x2, highlight_y2);
        for (int x = highlight_x1; x <= highlight_x2; x++)
            for (int y = highlight_y1; y <= highlight_y2; y++)
                clear_cell(mapinfo[x][y]);
        history_commit();
    }
    frm1_redraw();
    plat_clear_keybuf();
}

void frm1_copy()
{
    frm1_clipw = highlight_x2 - highlight_x1;
    frm1_cliph = highlight_y2 - highlight_y1;
    for (int dx = 0; dx <= frm1_clipw; dx++)
        for (int dy = 0; dy <= frm1_cliph; dy++)
            clipboard[dx][dy] = mapinfo[highlight_x1 + dx][highlight_y1 + dy].plane[curdepth];
    frm1_clipfilled = true;
    frm1_redraw();
    plat_clear_keybuf();
}

void frm1_paste()
{
    if (!frm1_clipfilled) {
        msg_box("Clipboard Is Empty!", "Ok", "");
        return;
    }
    history_begin_cells(xchosen, ychosen, std::min(xchosen + frm1_clipw, mapsize_x - 1),
                        std::min(ychosen + frm1_cliph, mapsize_y - 1));
    for (int dy = 0; dy <= frm1_cliph; dy++)
        for (int dx = 0; dx <= frm1_clipw; dx++) {
            int x = xchosen + dx, y = ychosen + dy;
            if (x > mapsize_x - 1 || y > mapsize_y - 1)
                continue;
            mapinfo[x][y].plane[curdepth] = clipboard[dx][dy];
        }
    history_commit();
    frm1_redraw();
    plat_clear_keybuf();
}

// --- steps and cursor ----------------------------------------------------

void frm1_prevtile()
{
    if (curtile > 1)
        curtile--;
    frm1_redraw();
}

void frm1_nexttile()
{
    if (curtile < numtiles)
        curtile++;
    frm1_redraw();
}

void frm1_prevplane()
{
    if (curdepth > 0)
        curdepth--;
    frm1_redraw();
}

void frm1_nextplane()
{
    if (curdepth < NUM_PLANES - 1)
        curdepth++;
    frm1_redraw();
}

void frm1_cursor(int keycode)
{
    switch (keycode) {
    case KEY_DOWN:
        if (ychosen < frm1_lastrow())
            ychosen++;
        break;
    case KEY_UP:
        if (ychosen > frm1_firstrow())
            ychosen--;
        break;
    case KEY_RIGHT:
        if (xchosen < frm1_lastcol())
            xchosen++;
        break;
    case KEY_LEFT:
        if (xchosen > frm1_firstcol())
            xchosen--;
        break;
    // The view can start beyond a map loaded smaller: its first row or column is
    // then no cell of the map, and the selection goes no further than the last.
    case KEY_PGUP:
        ychosen = std::min(frm1_firstrow(), mapsize_y - 1);
        break;
    case KEY_PGDN:
        ychosen = frm1_lastrow();
        break;
    case KEY_HOME:
        xchosen = std::min(frm1_firstcol(), mapsize_x - 1);
        break;
    case KEY_END:
        xchosen = frm1_lastcol();
        break;
    default:
        return;
    }
    highlight = 0;
    frm1_redraw();
}

// --- scroll buttons ------------------------------------------------------

namespace
{

struct ScrollButton {
    const Widget *w;
    int dx, dy;
};

bool can_scroll(const ScrollButton &s)
{
    frm1_geometry();
    if (s.dy < 0)
        return curmap_y > 1;
    if (s.dy > 0)
        return curmap_y + totalcount_y < mapsize_y + 1;
    if (s.dx < 0)
        return curmap_x > 1;
    return curmap_x + totalcount_x < mapsize_x + 1;
}

// One step when the view can move: drop the block, move the view. True if it moved.
bool scroll_step(const ScrollButton &s)
{
    if (!can_scroll(s))
        return false;
    highlight = 0;
    curmap_x += s.dx;
    curmap_y += s.dy;
    return true;
}

// The right button held over the button: one step per frame until it is up.
void scroll_repeat(const ScrollButton &s, int mb)
{
    const Widget &w = *s.w;
    plat_set_mouse_range(w.x1, w.y1, w.x2, w.y2);
    int b = mb;
    while (b & 2) {
        if (scroll_step(s)) {
            frm1_redraw();
            drawbox_down(w); // the redraw brought the raised button back
        }
        b = plat_mouse_b();
        plat_vsync();
        drawbox_down(w);
    }
    drawbox_up(w);
    frm1_redraw();
    confine_to_screen();
}

} // namespace

void frm1_scrollbuttons(int mx, int my, int mb)
{
    const ScrollButton buttons[] = {
        {&frm1_obj6, 0, -1}, {&frm1_obj7, 0, 1}, {&frm1_obj8, -1, 0}, {&frm1_obj9, 1, 0}};
    for (const ScrollButton &s : buttons) {
        if (clicked(*s.w)) {
            scroll_step(s);
            frm1_redraw();
        }
        const Widget &w = *s.w;
        if ((mb & 2) && mx >= w.x1 && mx <= w.x2 && my >= w.y1 && my <= w.y2)
            scroll_repeat(s, mb);
    }
}

void frm1_wheel(int notches)
{
    // Away from the person: up, or left with Shift, as "-" / "<".
    const int step = notches > 0 ? -1 : 1;
    const ScrollButton s =
        shift_down() ? ScrollButton{nullptr, step, 0} : ScrollButton{nullptr, 0, step};
    bool moved = false;
    for (int i = 0; i < notches * -step; i++)
        moved = scroll_step(s) || moved;
    if (moved)
        frm1_redraw();
}

// --- toggles, pick-up, quit ----------------------------------------------

void frm1_togglegrid()
{
    grid = grid == 1 ? 0 : 1;
    frm1_menu_captions();
    confine_to_screen();
    frm1_redraw();
}

void frm1_togglecurrent()
{
    current_open = current_open == -1 ? 0 : -1;
    frm1_menu_captions();
    confine_to_screen();
    frm1_redraw();
}

void frm1_pickup()
{
    int t = mapinfo[xchosen][ychosen].plane[curdepth];
    if (t > 0 && t <= numtiles)
        curtile = t;
    frm1_redraw();
}

void frm1_quit()
{
    if (msg_box("Are You Sure You Want To Quit?", "Yes", "No") == 1)
        frm1_quitflag = true;
}
