// Fuzz target: gridloom-convert's PNG reader (header, then the whole picture)
// on any bytes, in memory as the import reads them.
#include <cstdlib>

#include "tiled/png_io.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    PngPicture head, pic;
    std::string why;
    if (!png_read_header(data, size, head, why))
        return 0;
    if (png_decode(data, size, pic, why)) {
        size_t want = size_t(pic.width) * pic.height * (pic.indexed ? 1 : 3);
        if (pic.width != head.width || pic.height != head.height || pic.pixels.size() != want ||
            pic.palette_size > 256 || size_t(pic.width) * pic.height > PNG_MAX_PIXELS)
            abort();
    }
    return 0;
}
