// Fuzz target: the PCX check and Allegro's decoder behind it, for a picture and
// for a palette, on any bytes.
#include "formats/pcx.h"
#include "fuzz_file.h"
#include "platform/platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool started = plat_open() == PLAT_OK;
    if (!started)
        abort();
    const std::string &path = fuzz_write_input(data, size);
    PALETTE pal;
    PcxInfo info;
    bool ok = pcx_check(data, size, false, &info) == PCX_OK;
    if (BITMAP *bmp = pcx_load_checked(path, pal)) {
        if (!ok || bmp->w != info.width || bmp->h != info.height)
            abort();
        // every pixel of the picture can be read back
        volatile int sum = 0;
        for (int y = 0; y < bmp->h; y++)
            for (int x = 0; x < bmp->w; x++)
                sum += bmp->line[y][x];
        destroy_bitmap(bmp);
    }
    pcx_load_palette_checked(path, pal);
    return 0;
}
