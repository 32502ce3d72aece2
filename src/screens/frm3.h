// frm3: the tile image editor, the magnified pixel editor of the current tile.
// Opened by the map screen (E) and by the tile set browser (Edit).
#pragma once

// Runs the editor on `curtile` until "Done"; the caller re-inits and repaints.
void frm3_handle();
