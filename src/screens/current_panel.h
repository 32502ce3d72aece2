// The map screen's current-tile panel: two raised boxes and the current tile at
// 1:1 in the area (540, 360)-(639, 464). The map screen draws it into its picture;
// the screens opened over the map screen that change the current tile or its
// pixels (the tile image editor, the browser, the cell attributes) refresh it in
// place through this module, without knowing the map screen.
#pragma once

#include <allegro.h>

enum { PANEL_AREA_X = 540, PANEL_AREA_Y = 360, PANEL_AREA_W = 100, PANEL_AREA_H = 105 };

// The picture beneath the panel, whose area a refresh puts back first: the map
// screen's composed picture, set by the map screen when it makes it and cleared
// (nullptr) when it goes. Without one a refresh does nothing.
void current_panel_backdrop(BITMAP *picture);
// The panel (boxes and tile, centred on (590, 415)) drawn onto bmp.
void current_panel_draw(BITMAP *bmp);
// Refresh the panel on the screen in place: the area back from the backdrop, then
// the panel as the map screen draws it. Nothing while the panel is hidden.
void current_panel_refresh();
