// frm5: the tile set. For now its tile list file routines, as the map screen
// and the tile set browser call them.
#pragma once

// 0, or -1 after showing "Unable To Load Tile List File!" / "Invalid Tile List
// File!"; the tile set is unchanged on failure.
int frm5_loadtile(const char *path);
// 0, or non-zero when the file cannot be written or the set holds more tiles
// than a tile list file can (nothing is written then). Shows no message.
int frm5_savetile(const char *path);
// Shown by a save command, instead of writing, when the set holds too many tiles.
// Returns true when it showed the message.
bool frm5_refuse_too_many();
