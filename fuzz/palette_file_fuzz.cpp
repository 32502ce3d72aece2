// Fuzz target: the palette file readers (both kinds, and a palette from a
// picture for anything longer, chosen by size as load_palette does) on any bytes.
#include "formats/palette_file.h"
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
    palette_read_file(path, PAL_RAW_SIZE, pal);
    palette_read_file(path, PAL_FILE_SIZE, pal);
    palette_decode_raw(data, size, pal);
    palette_decode_file(data, size, pal);
    if (size > PAL_FILE_SIZE && pcx_load_palette_checked(path, pal) == PCX_OK)
        for (int i = 0; i < 256; i++)
            if (pal[i].r > 63 || pal[i].g > 63 || pal[i].b > 63)
                abort(); // a picture's palette comes on the 0..63 scale
    return 0;
}
