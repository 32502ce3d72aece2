// The current-tile panel (see current_panel.h). Drawn by the map screen (frm1)
// and refreshed by the tile image editor, the browser and the cell attributes.
#include "screens/current_panel.h"

#include "model/state.h"
#include "platform/platform.h"
#include "ui/func.h"

namespace
{

BITMAP *backdrop = nullptr;

} // namespace

void current_panel_backdrop(BITMAP *picture)
{
    backdrop = picture;
}

void current_panel_draw(BITMAP *bmp)
{
    const int w = tilesize_x, h = tilesize_y;
    spec_drawbox_up(585 - w / 2, 407 - h / 2, 595 + w / 2, 420 + h / 2, "", bmp);
    spec_drawbox_up(555, 395 - h / 2, 625, 410 - h / 2, "Current:", bmp);
    draw_tile(590 - w / 2, 415 - h / 2, tile_array[curtile], bmp);
}

void current_panel_refresh()
{
    if (current_open != -1 || !backdrop)
        return;
    plat_show_mouse(false);
    blit(backdrop, vscreen, PANEL_AREA_X, PANEL_AREA_Y, PANEL_AREA_X, PANEL_AREA_Y, PANEL_AREA_W,
         PANEL_AREA_H);
    current_panel_draw(vscreen);
    plat_show_mouse(true);
}
