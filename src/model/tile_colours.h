// One colour per tile for pictures too small for the tiles themselves (the
// map screen's overview): the palette entry nearest the mean colour of the
// tile's pixels. Kept per tile and made again, all at once, when the tile set
// or the palette has changed (their change counters, the count or the sizes).
#pragma once

// Bring the colours up to date; cheap when nothing changed. Call before a
// picture that uses tile_colour.
void tile_colours_update();
// Tile t's colour (1..numtiles; call tile_colours_update first).
int tile_colour(int t);
// True when every pixel of tile t is palette index 0 (see-through over a
// lower plane in the all-planes view).
bool tile_all_zero(int t);
// Forget the colours, so the next update makes them all (benchmarks, tests).
void tile_colours_forget();

// The palette entry nearest (by the sum of squared differences of the 6-bit
// components; the lowest index of equals) to the mean of count pixels whose
// components add up to r, g and b.
int nearest_entry(long long r, long long g, long long b, long long count);
