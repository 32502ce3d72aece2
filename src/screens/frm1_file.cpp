// frm1's file commands (New Map, Save Map, Load Map, Save Tiles, Load Tiles) and
// its map data file routines: names go through the drive resolver, the bytes
// through the map file reader and writer, failures into the reader's messages.
// The commands are called by the map screen's keys and its File and Tiles menus.
#include "screens/frm1_file.h"

#include <algorithm>

#include "model/changes.h"
#include "model/files.h"
#include "model/history.h"
#include "model/state.h"
#include "platform/dos.h"
#include "platform/platform.h"
#include "screens/frm1.h"
#include "screens/frm4.h"
#include "screens/frm5.h"
#include "ui/func.h"

int frm1_loadmap(const char *name)
{
    std::string path = dos_resolve(name);
    MapResult r = path.empty() ? MAP_CANNOT_OPEN : map_read_file(path);
    if (r == MAP_CANNOT_OPEN) {
        msg_box("Unable To Load Map Data File!", "Ok", "");
        return -1;
    }
    if (r == MAP_INVALID) {
        msg_box("Invalid Map Data File!", "Ok", "");
        return -1;
    }
    changes_saved(PART_MAP);
    // A smaller map may leave the selected cell beyond its last column or row,
    // where painting would write cells not in use: the nearest cell inside
    // becomes the selected one. The block belonged to the map before: it goes.
    // The view stays where it was (scrolling brings the map back).
    xchosen = std::min(xchosen, mapsize_x - 1);
    ychosen = std::min(ychosen, mapsize_y - 1);
    highlight = 0;
    return 0;
}

int frm1_savemap(const char *name)
{
    std::string path = dos_resolve(name);
    if (path.empty())
        return 1;
    // Numbers the file cuts to 255 leave the map in memory unlike the file.
    bool whole = !map_has_numbers_above_255();
    int r = map_write_file(path);
    if (r == 0 && whole)
        changes_saved(PART_MAP);
    return r;
}

void frm1_newmap()
{
    clear_all_cells();
}

// --- the map screen's file commands ----------------------------------------
// Each ends with frm1_init and frm1_redraw, whatever its outcome.

namespace
{

void frm1_return()
{
    frm1_init();
    frm1_redraw();
}

// The file selector with a pattern and a title; the chosen name, or "".
std::string frm1_choose(const char *pattern, const char *mode)
{
    wildcard = pattern;
    modeflag = mode;
    std::string name = frm4_handle();
    plat_set_context("map screen");
    return name;
}

} // namespace

void frm1_cmd_newmap()
{
    if (msg_box("All Map Data Will Be Lost!  Are You Sure?", "Yes", "No") == 1) {
        history_begin(PART_MAP);
        frm1_newmap();
        history_commit();
    }
    frm1_return();
}

void frm1_cmd_savemap()
{
    wfile = frm1_choose("*.mp", "Save");
    if (!wfile.empty()) {
        bool go =
            !map_has_numbers_above_255() ||
            msg_box("Numbers Above 255 Will Be Saved As 255!  Save Anyway?", "Yes", "No") == 1;
        if (go && frm1_savemap(wfile.c_str()) != 0)
            msg_box("Unable To Save!", "Ok", "");
    }
    frm1_return();
}

void frm1_cmd_loadmap()
{
    map_load_prepare();
    wfile = frm1_choose("*.mp", "Load");
    map_load_prepared();
    if (!wfile.empty() &&
        msg_box("Existing Map Data Will Be Lost!  Are You Sure?", "Yes", "No") == 1) {
        history_begin(PART_MAP);
        frm1_loadmap(wfile.c_str());
        history_commit();
    }
    frm1_return();
}

void frm1_cmd_savetiles()
{
    // Refused before the selector: no name the user picks could hold the set.
    if (!frm5_refuse_too_many()) {
        wfile = frm1_choose("*.tl", "Save");
        if (!wfile.empty() && frm5_savetile(wfile.c_str()) != 0)
            msg_box("Unable To Save!", "Ok", "");
    }
    frm1_return();
}

void frm1_cmd_loadtiles()
{
    wfile = frm1_choose("*.tl", "Load");
    if (!wfile.empty() &&
        msg_box("Existing Tile Data Will Be Lost!  Are You Sure?", "Yes", "No") == 1) {
        history_begin(PART_TILES);
        frm5_loadtile(wfile.c_str());
        history_commit();
    }
    frm1_return();
}
