// Fuzz target: the palette file readers (both kinds, chosen by size as
// load_palette does) on any bytes.
#include "formats/palette_file.h"
#include "fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string &path = fuzz_write_input(data, size);
    PALETTE pal;
    palette_read_file(path, PAL_RAW_SIZE, pal);
    palette_read_file(path, PAL_FILE_SIZE, pal);
    palette_decode_raw(data, size, pal);
    palette_decode_file(data, size, pal);
    return 0;
}
