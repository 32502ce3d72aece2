// The editing state: every global the screens share (map, tile set, clipboard,
// palette, interface colours, pointer range, drive flags). Owned here, set to its
// start values by initialize (init.cpp); read and written by every screen.
#pragma once

#include <allegro.h>
#include <cstdint>
#include <string>

#include "formats/types.h"

enum {
    MAX_TILES = 4096,
    CLIP_MAX = 24,
};

// A tile image: tilesize_x * tilesize_y palette indices, column by column
// (pixel (x, y) is byte x * tilesize_y + y).
typedef unsigned char *TILE;

// The map's 192 x 192 cells, read and written as mapinfo[column][row]. A whole
// map is 6.9 MB, and a cleared cell is not all zero bytes: so a column takes its
// cleared cells the first time it is used after clear_all_cells, and a cleared
// map costs neither time nor memory until its cells are looked at. The map is
// cleared from the start.
class MapCells
{
  public:
    MapCell (&operator[](int column))[MAP_MAX]
    {
        if (!filled_[column])
            fill_column(column);
        return cells_[column];
    }
    // Every cell to the cleared state, each column at its next use.
    void clear_all();
    // The column's cells to the cleared state, at its next use.
    void clear_column(int column) { filled_[column] = false; }
    // True while every cell of the column is in the cleared state and not yet
    // written (reading it through [] would fill it first).
    bool column_cleared(int column) const { return !filled_[column]; }
    // The column's cells for a caller that writes all MAP_MAX of them at once (a
    // load): in use from now on, without being cleared first.
    MapCell *take_column(int column)
    {
        filled_[column] = true;
        used_[column] = true;
        return cells_[column];
    }
    // Ahead of a load of columns 0..count-1: the memory of those never used yet
    // goes to the next prefault_go (model/prefault.h), instead of a page fault at
    // the first write of each 4 KB page during the load. prefaulted, after
    // prefault_join, notes them as used (map_prefault.cpp).
    void prefault_columns(int count);
    void prefaulted();

  private:
    void fill_column(int column);
    MapCell cells_[MAP_MAX][MAP_MAX];
    bool filled_[MAP_MAX];                         // false: the column is cleared at its next use
    bool used_[MAP_MAX];                           // the column's memory has been written or mapped
    int prefault_first_ = -1, prefault_last_ = -1; // the columns given to prefault_add
};

extern MapCells mapinfo;
extern int mapsize_x, mapsize_y;

extern int xchosen, ychosen;   // selected cell, 0-based
extern int curdepth;           // current plane 0..9
extern int curmap_x, curmap_y; // first column / row of the view, 1-based

extern TILE tile_array[MAX_TILES + 1]; // entries 1..numtiles; 0 unused
extern int numtiles, curtile;
extern int tilesize_x, tilesize_y;

extern int32_t clipboard[CLIP_MAX][CLIP_MAX]; // [column offset][row offset]

extern PALETTE global_pal;

extern int BLACK_COLOR, BLIGHT_COLOR, DARK_COLOR, MEDIUM_COLOR, LIGHT_COLOR;

extern int mouserange_x1, mouserange_y1, mouserange_x2, mouserange_y2;
extern int mouseborder_x1, mouseborder_y1, mouseborder_x2, mouseborder_y2;

extern int C_DRIVE, D_DRIVE, E_DRIVE;

// The start-up directory as a native path (kept whole, however long, so the
// program always gets back to it at exit).
extern std::string orig_path;
extern const char *wildcard;
extern const char *modeflag;

extern int curcol_lb, curcol_rb;
extern int tileaffect;
extern int current_open;

// Every one of the 192 x 192 cells to the cleared state (clear_cell, formats/types.h).
void clear_all_cells();
