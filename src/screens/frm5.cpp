// frm5: the tile set screen's tile list file routines. Names go through the
// drive resolver and the bytes through the tile list reader and writer.
// Called by the map screen's Save Tiles / Load Tiles and by the tile set browser.
#include "screens/frm5.h"

#include "model/changes.h"
#include "model/files.h"
#include "platform/dos.h"
#include "screens/frm1.h"
#include "ui/func.h"

int frm5_loadtile(const char *path)
{
    std::string native = dos_resolve(path);
    TileListResult r = native.empty() ? TL_CANNOT_OPEN : tile_list_read_file(native);
    switch (r) {
    case TL_OK:
        changes_saved(PART_TILES);
        highlight = 0; // a new tile set, like a new map, drops the map screen's block
        return 0;
    case TL_INVALID:
        msg_box("Invalid Tile List File!", "Ok", "");
        return -1;
    default: // cannot be opened, or no memory for the new tiles
        msg_box("Unable To Load Tile List File!", "Ok", "");
        return -1;
    }
}

int frm5_savetile(const char *path)
{
    std::string native = dos_resolve(path);
    if (native.empty())
        return 1;
    if (tile_list_write_file(native) != TL_OK)
        return 1;
    changes_saved(PART_TILES);
    return 0;
}

bool frm5_refuse_too_many()
{
    if (!tile_list_too_many())
        return false;
    msg_box("A Tile List File Holds At Most 255 Tiles!", "Ok", "");
    return true;
}
