// frm1's map data file routines: the reader and writer as the map screen calls
// them (with the reader's own messages) and the routine that clears the map.
#pragma once

// 0, or -1 after showing "Unable To Load Map Data File!" / "Invalid Map Data File!";
// the map is unchanged on failure.
int frm1_loadmap(const char *name);
// 0, or non-zero when the file cannot be written (the old file stays as it was).
int frm1_savemap(const char *name);
// Every one of the 192 x 192 cells back to the cleared state; nothing else changes.
void frm1_newmap();
