// The one nearest-neighbour sampler for tile pixels: the tile resizing of the
// size settings dialog and the "Resize" of a PCX picture into a tile both use it.
// The step is 16.16 fixed point, truncated: step = floor(src * 65536 / dst), and
// destination position i takes source position floor(i * step / 65536).
#pragma once

#include <allegro.h>

// The source position that destination position i (0 <= i < dst) takes.
int sample_pos(int i, int src, int dst);

// Scale a column-by-column image of sw x sh bytes into one of dw x dh bytes.
void sample_tile(const unsigned char *src, int sw, int sh, unsigned char *dst, int dw, int dh);

// Scale an 8-bit bitmap (all of it) into a column-by-column image of dw x dh.
void sample_bitmap(BITMAP *src, unsigned char *dst, int dw, int dh);
