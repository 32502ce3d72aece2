// Storage and start values of the shared editing state declared in state.h.
#include "model/state.h"

#include <cstring>

// Defines the shared editing globals and the map's lazy clearing. clear_all only lowers a flag per
// column; the first mapinfo[x] afterwards calls fill_column, which writes the cleared cells and
// raises the flag. Static storage starts the flags false, so the map counts as cleared before any
// call.
MapCells mapinfo;
int mapsize_x = 64, mapsize_y = 64;

int xchosen = 0, ychosen = 0;
int curdepth = 0;
int curmap_x = 1, curmap_y = 1;

TILE tile_array[MAX_TILES + 1];
int numtiles = 1, curtile = 1;
int tilesize_x = 32, tilesize_y = 32;

int32_t clipboard[CLIP_MAX][CLIP_MAX];

PALETTE global_pal;

int BLACK_COLOR = 0, BLIGHT_COLOR = 252, DARK_COLOR = 253, MEDIUM_COLOR = 254, LIGHT_COLOR = 255;

int mouserange_x1 = 0, mouserange_y1 = 0, mouserange_x2 = 639, mouserange_y2 = 479;
int mouseborder_x1 = 0, mouseborder_y1 = 0, mouseborder_x2 = 639, mouseborder_y2 = 479;

int C_DRIVE = 0, D_DRIVE = 0, E_DRIVE = 0;

std::string orig_path;
const char *wildcard = "";
const char *modeflag = "Load";

int curcol_lb = 15, curcol_rb = 0;
int tileaffect = 2;
int current_open = -1;

void clear_all_cells()
{
    mapinfo.clear_all();
}

void MapCells::clear_all()
{
    // used_ stays as it is, since clearing does not undo a column's memory having been written or
    // mapped.
    std::memset(filled_, 0, sizeof filled_);
}

void MapCells::fill_column(int column)
{
    static MapCell cleared;
    static bool cleared_made = false;
    if (!cleared_made) {
        clear_cell(cleared);
        cleared_made = true;
    }
    for (MapCell &cell : cells_[column])
        cell = cleared;
    filled_[column] = true;
    used_[column] = true;
}
