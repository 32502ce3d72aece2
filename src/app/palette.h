// Palette files and the interface colours: load_palette fills global_pal from a
// palette file, a raw palette or a PCX picture; prime_palette forces the five
// interface colours; save_palette writes a palette file. Called by start-up and
// by the palette editor.
#pragma once

#include <allegro.h>

// The kind is chosen by the file's size alone: 768 raw, 779 palette file, more
// than 779 a PCX picture. Returns 0 when a palette was read and also when the
// name matches no ordinary file or its size fits no kind (nothing changes then);
// -1 after showing its own message. Does not show the palette on success.
int load_palette(const char *name);
// Entries 0 and 252..255 get the interface colours; no other entry changes.
void prime_palette();
// Writes the 779-byte palette file; 0, or non-zero when it cannot be written
// (the old file is then as it was). Shows no message.
int save_palette(const RGB *pal, const char *name);
