// Start-up (initialize) and shut-down of the editor, and the drive probe.
// Called by main before and after the map screen's loop.
#include "app/init.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "app/palette.h"
#include "model/history.h"
#include "model/state.h"
#include "platform/dos.h"
#include "platform/platform.h"
#include "ui/func.h"

int change_drive(int drive)
{
    dos_setdrive(drive);
    return dos_getdrive() == drive ? -1 : 0;
}

int initialize()
{
    char cwd[4096];
    dos_init(getcwd(cwd, sizeof cwd) ? cwd : "/");

    int r = plat_open();
    if (r == PLAT_NO_VIDEO) {
        std::printf("Unable to initialize appropriate video mode.\n\n");
        std::fflush(stdout);
        return 1;
    }
    if (r == PLAT_NO_MOUSE) {
        std::printf("Unable to initialize mouse.\n\n");
        std::fflush(stdout);
        return 1;
    }
    plat_set_mouse_range(0, 0, 639, 479);
    plat_set_mouse_speed(4, 3);

    BLACK_COLOR = 0;
    DARK_COLOR = 253;
    MEDIUM_COLOR = 254;
    LIGHT_COLOR = 255;
    BLIGHT_COLOR = 252;

    // The pointer range of the whole screen, which a message about the start-up
    // palette puts back when it closes.
    mouserange_x1 = 0;
    mouserange_y1 = 0;
    mouserange_x2 = 639;
    mouserange_y2 = 479;

    // The palette until default.pl is read is the standard VGA one, primed and
    // shown first so that a message about that file is drawn in the interface
    // colours (in the plain VGA palette 252..254 are black and 255 white).
    std::memcpy(global_pal, default_palette, sizeof(PALETTE));
    prime_palette();
    plat_set_pallete(global_pal);
    load_palette("default.pl");
    prime_palette();
    plat_set_pallete(global_pal);
    tilesize_x = 32;
    tilesize_y = 32;
    mapsize_x = 64;
    mapsize_y = 64;
    curmap_x = 1;
    curmap_y = 1;

    wildcard = "";
    modeflag = "Load";

    for (int i = 1; i <= numtiles; i++) {
        free_tile(tile_array[i]);
        tile_array[i] = nullptr;
    }
    numtiles = 1;
    curtile = 1;
    tile_array[1] = new_tile();

    int saved_drive = dos_getdrive();
    C_DRIVE = D_DRIVE = E_DRIVE = 0;
    C_DRIVE = change_drive(3);
    D_DRIVE = change_drive(4);
    E_DRIVE = change_drive(5);
    dos_setdrive(saved_drive);

    orig_path = dos_getcwd_native();

    clear_all_cells();
    std::memset(clipboard, 0, sizeof clipboard);

    tileaffect = 2;
    curcol_lb = 15;
    curcol_rb = 0;
    current_open = -1;
    curdepth = 0;
    history_clear();
    return 0;
}

void shutdown_editor()
{
    // A start-up directory that has gone leaves us where we are; nothing to report.
    [[maybe_unused]] int r = chdir(orig_path.c_str());
    plat_close();
}
