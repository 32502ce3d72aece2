// Writes the start-up palette file default.pl: Allegro's standard VGA palette
// with the interface colours primed in. Run from the source tree to remake
// data/default.pl:  make_default_pl [output path, default data/default.pl]
#include <cstdio>
#include <cstring>

#include "app/palette.h"
#include "formats/palette_file.h"
#include "model/state.h"

int main(int argc, char **argv)
{
    const char *out = argc > 1 ? argv[1] : "data/default.pl";
    std::memcpy(global_pal, default_palette, sizeof(PALETTE));
    prime_palette();
    if (palette_write_file(out, global_pal) != 0) {
        std::fprintf(stderr, "make_default_pl: cannot write %s\n", out);
        return 1;
    }
    return 0;
}
