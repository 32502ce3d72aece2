// Fuzz target: the PCX check and Allegro's decoder behind it, for a picture, on
// any bytes (a palette from a picture is the palette_file target's).
#include <cstring>
#include <vector>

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
        // every pixel of the picture can be read back (a row at a time: ASan checks
        // the whole row in one call, where a loop per pixel would cost more than
        // the decoder)
        static std::vector<uint8_t> row;
        row.resize(size_t(bmp->w));
        for (int y = 0; y < bmp->h; y++)
            std::memcpy(row.data(), bmp->line[y], row.size());
        destroy_bitmap(bmp);
    }
    return 0; // a palette from a picture: the palette_file target
}
