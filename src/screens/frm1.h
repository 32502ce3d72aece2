// frm1: the map screen, the program's main screen and main loop.
// frm1.cpp: layout, drawing and the loop; frm1_edit.cpp: what the loop does to
// the map and the view; frm1_tools.cpp: the one paint, the painting modes, fill,
// replace, planes by number; frm1_edges.cpp: edges mode; frm1_overview.cpp: the
// whole map at once; frm1_view.cpp: the all-planes view and the markers;
// frm1_history.cpp: undo and redo; frm1_menu.cpp: the menu routine and the five
// lists' items; frm1_file.cpp: the file commands; frm1_later.cpp: the commands
// that open other screens.
#pragma once

#include <allegro.h>
#include <cstdint>
#include <string>
#include <vector>

#include "model/map_tools.h"

#include "ui/func.h"

extern BITMAP *background; // the whole screen picture, composed off-screen
extern int grid;           // 1: a one-pixel gap between cells
extern int totalcount_x, totalcount_y;
extern int xvalue, yvalue;
extern int highlight, highlight_x1, highlight_y1, highlight_x2, highlight_y2;
extern std::string wfile;

extern Widget frm1_obj1, frm1_obj2, frm1_obj3, frm1_obj4, frm1_obj5, frm1_obj6, frm1_obj7,
    frm1_obj8, frm1_obj9;
extern const char *frm1_mnu2[4], *frm1_mnu3[5], *frm1_mnu4[3], *frm1_mnu5[2], *frm1_mnu6[2];

void frm1_init();
void frm1_draw();
void frm1_redraw();
void frm1_close();
void frm1_handle();
// One pass of the main loop: every input present runs its command, in the
// fixed order. frm1_handle calls it after each plat_poll (and so do the tests).
void frm1_pass();

// The view geometry for the current tile size and gap (also done by every redraw).
void frm1_geometry();

// --- editing (frm1_edit.cpp) ---------------------------------------------

// Set by frm1_quit when the user has confirmed; the loop ends after the pass.
extern bool frm1_quitflag;
// The clipboard's state for as long as the map screen runs: filled once
// anything was copied, and the copied block's width - 1 and height - 1.
extern bool frm1_clipfilled;
extern int frm1_clipw, frm1_cliph;

// Called when the map screen starts: empty clipboard, no block, no drag.
void frm1_edit_reset();

// The view cells for one pass, with the pointer and buttons read at its start:
// select, paint, Shift-highlight (left button), cell menu (right button).
void frm1_cells(int mx, int my, int mb);
// The four scroll buttons: a left click steps once; the right button held over
// one (mb read at the start of the pass) steps once per frame until released.
void frm1_scrollbuttons(int mx, int my, int mb);
// The wheel's notches of the pass (plat_mouse_wheel): one row each, one column
// with Shift, as "-" / "+" ("<" / ">") step; a redraw when the view moved.
void frm1_wheel(int notches);

void frm1_select(int c, int r);
void frm1_paint();      // Space: the block, or the selected cell
void frm1_zero();       // Z: the block, or the selected cell, in the current plane
void frm1_resetblock(); // Control + Delete
void frm1_copy();       // Control + Insert
void frm1_paste();      // Insert
void frm1_prevtile();
void frm1_nexttile();
void frm1_prevplane();
void frm1_nextplane();
// Cursor keys, bounded by the visible range; each drops the block.
void frm1_cursor(int keycode);
void frm1_togglegrid();
void frm1_togglecurrent();
void frm1_pickup(); // Enter
void frm1_quit();   // Esc: the quit question

// The first / last map column and row the view shows (0-based).
int frm1_firstcol();
int frm1_lastcol();
int frm1_firstrow();
int frm1_lastrow();

// --- the all-planes view and the cell markers (frm1_view.cpp) -------------

// Both 0 at start. All planes: the view shows planes 1 up to the current one,
// bottom up, palette index 0 of the upper planes see-through. Markers: a 2 x 2
// LIGHT_COLOR dot at the top-left of every cell whose attributes (flags, values,
// string) differ from a cleared cell's.
extern int frm1_allplanes, frm1_markers;
void frm1_toggleplanes();  // L
void frm1_togglemarkers(); // D
// For frm1_redraw: once before the cells while all planes are shown; then one
// cell at (cx, cy) of `background`, where empty_cell fills a cell that has no
// tile in its lowest plane drawn; then the marker of a cell with data.
void frm1_view_begin();
void frm1_planes_cell(const MapCell &cell, int cx, int cy, void (*empty_cell)(int cx, int cy));
bool frm1_cell_has_data(const MapCell &cell);
void frm1_marker(int cx, int cy);

// --- painting tools (frm1_tools.cpp) -----------------------------------------

// The painting mode, shown in the window's title: normal paints curtile; random
// paints each cell with a tile drawn from the clipboard; the edges modes paint
// curtile and draw the edge set's members around (frm1_edges.cpp). More modes
// come after these (FRM1_MODES counts them).
enum Frm1Mode {
    FRM1_NORMAL,
    FRM1_RANDOM,
    FRM1_EDGES16,
    FRM1_EDGES47,
    FRM1_MODES,
};
extern Frm1Mode frm1_mode;
// The one place the mode changes: sets it and the window's title ("Gridloom",
// "Gridloom - Random", "Gridloom - Edges 16", "Gridloom - Edges 47").
void frm1_set_mode(Frm1Mode mode);
// R: random mode on or off; with nothing copied, "Clipboard Is Empty!" and off.
void frm1_togglerandom();
// The generator of random mode, seeded from the system at start; tests fix it.
void frm1_random_seed(uint32_t seed);

// Every paint goes through here (a click on the selected cell, Space on a cell
// or a block, fill, replace): each cell gets, in the current plane, curtile, or
// in random mode a tile drawn from the clipboard (each of its cells once, so a
// tile copied three times comes three times as often; a 0 empties the cell),
// drawn in the order of the list. One history step (none when nothing
// changed), then a redraw. No cells: nothing at all.
void frm1_paint_cells(const std::vector<MapPos> &cells);
// The highlighted block's cells row by row, or the selected cell alone.
std::vector<MapPos> frm1_block_or_cell();
// B: fill from the selected cell (4-connected, same tile number, current plane),
// inside the block when one is highlighted, else over the whole map.
void frm1_fill();
// Shift+B: every cell of the current plane holding the selected cell's tile
// number, inside the block when one is highlighted.
void frm1_replace();
// 1 .. 9, 0: plane n (0..9) becomes the current plane; redraw.
void frm1_plane(int n);

// --- the overview (frm1_overview.cpp) -----------------------------------------

// O: the whole map over the map panel; the view goes where it is clicked or
// where the frame is when Enter is pressed; Esc or O leave it as it was. Then
// the map screen is laid out and drawn again.
void frm1_overview();
// Where the overview draws the map: pixels per cell (at least 2: a map has at
// most 192 cells a side) and the top-left pixel of cell (0, 0).
struct Frm1Overview {
    int cell, x, y;
};
Frm1Overview frm1_overview_geometry();
// The view's first column and row (1-based) kept where the scroll steps can take them.
void frm1_overview_clamp(int &fx, int &fy);
// The overview's picture with the frame at first column fx, first row fy.
void frm1_overview_draw(int fx, int fy);

// --- edges mode (frm1_edges.cpp) --------------------------------------------

struct EdgeCells;
// 0 unless an edges mode is on, else the size of its edge set (EDGES_16,
// EDGES_47), which starts at curtile.
int frm1_edges();
// U: off -> 16 -> 47 -> off (from random mode: 16); a set that would run past
// the last tile is refused with a message and the mode is normal.
void frm1_toggleedges();
// Before an edit: false (with the message, the mode back to normal) when the
// set no longer fits the tile set, and then the edit is not made.
bool frm1_edges_ready();
// The rectangle an edit of x1..x2, y1..y2 may change in edges mode: a cell more
// on each side, cut to the map (unchanged while the mode is off).
void frm1_edges_grow(int &x1, int &y1, int &x2, int &y2);
// After an edit: the members among the touched cells and their eight
// neighbours drawn by the set's rule (nothing while the mode is off).
void frm1_edges_after(const EdgeCells &touched);

// --- undo and redo (frm1_history.cpp) ---------------------------------------

// Ctrl and Shift as they are now, for frm1_history_key when the key is up.
int frm1_history_mods();
// A single key just released with these held at its press (or now): Ctrl+Z
// undoes, Ctrl+Y and Ctrl+Shift+Z redo. True when it was one of them (the key's
// own command does not run then).
bool frm1_history_key(int keycode, int mods_at_press);
// Undo / redo one step; then the screen is laid out and drawn again.
void frm1_undo();
void frm1_redo();

// --- menus (frm1_menu.cpp) -----------------------------------------------

// Shows the first count captions of list in a panel at (x, y); returns the
// 1-based number of the chosen item, or 0 when cancelled. Puts back what it
// covered and leaves the pointer confined to the whole screen.
int frm1_menu(const char **list, int x, int y, int count);

// One item of a map-screen menu, the one place for it: its caption, the command
// it runs, and the key that runs the same command (the key table of frm1.cpp
// names the key only, for its place in the order; 0: no key). A toggle also has
// its caption while off (caption is the one while on) and the test of its state.
struct Frm1MenuItem {
    const char *caption;
    void (*run)();
    int keycode;
    const char *caption_off = nullptr;
    bool (*on)() = nullptr;
};
// The five lists (frm1_mnu2 .. frm1_mnu6) from the menus' items, the toggles'
// captions by their state now: by frm1_init and by the two toggles.
void frm1_menu_captions();
// The command of the menu item whose key this is, or nullptr.
void (*frm1_menu_command(int keycode))();

// Open one menu and run the chosen item's command.
void frm1_filemenu();
void frm1_tilesmenu();
void frm1_miscmenu();
void frm1_helpmenu();
// The cell pop-up at pointer position (px, py); (mx, my) is where the pointer
// was when the pass began, where it goes back to after the attribute editor.
void frm1_cellmenu(int px, int py, int mx, int my);

// --- other screens and files (frm1_file.cpp, frm1_later.cpp) -------------

// One function per command, called by its key and by its menu item alike. Each
// does its own return handling once it opens its screen: frm1_init and
// frm1_redraw afterwards; the palette editor frm1_init only; the browser
// redraws once with the current-tile panel hidden before it opens; the cell
// attribute editor puts the pointer back where it found it.
void frm1_cmd_newmap();     // N, File 1
void frm1_cmd_savemap();    // F2, File 2
void frm1_cmd_loadmap();    // F3, File 3
void frm1_cmd_savetiles();  // F4, Tiles 2
void frm1_cmd_loadtiles();  // F5, Tiles 3
void frm1_cmd_editimage();  // E, Tiles 1
void frm1_cmd_browser();    // I, Tiles 4
void frm1_cmd_palette();    // P, Tiles 5
void frm1_cmd_sizes();      // V, Misc 3
void frm1_cmd_attributes(); // A, cell pop-up 2
void frm1_cmd_help();       // F1, Help 1
void frm1_cmd_about();      // / and the title bar, Help 2
