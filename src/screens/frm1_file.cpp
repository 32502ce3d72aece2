// frm1's map data file routines: names go through the drive resolver, the bytes
// through the map file reader and writer, failures into the reader's messages.
// Called by the map screen's New Map, Save Map and Load Map commands.
#include "screens/frm1_file.h"

#include "core/func.h"
#include "core/state.h"
#include "formats/map_file.h"
#include "platform/dos.h"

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
    return 0;
}

int frm1_savemap(const char *name)
{
    std::string path = dos_resolve(name);
    if (path.empty())
        return 1;
    return map_write_file(path);
}

void frm1_newmap() { clear_all_cells(); }
