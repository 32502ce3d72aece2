// load_palette, prime_palette and save_palette (see palette.h). The byte layouts
// live in formats/palette_file and formats/pcx; this module adds the DOS name
// lookup, the choice of kind by size and the messages.
#include "app/palette.h"

#include <sys/stat.h>
#include <vector>

#include "formats/palette_file.h"
#include "formats/pcx.h"
#include "model/snapshot.h"
#include "model/state.h"
#include "platform/dos.h"
#include "platform/platform.h"
#include "ui/func.h"

namespace
{

// The failure paths where the palette is primed and shown before the message.
int fail_shown(const char *message)
{
    prime_palette();
    plat_set_pallete(global_pal);
    msg_box(message, "Ok", "");
    return -1;
}

} // namespace

int load_palette(const char *name)
{
    // The name is resolved once, and the size that picks the kind is that same
    // file's (a case twin beside it, "DEFAULT.PL" next to "default.pl", is another
    // file). As the directory search with attribute mask 0 would: ordinary files
    // only, not hidden ones, so a directory named like a palette matches nothing,
    // as does a missing file (the start-up palette may be absent).
    std::string path = dos_resolve(name);
    struct stat st;
    long size;
    if (!path.empty() && stat(path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode) || path.compare(path.rfind('/') + 1, 1, ".") == 0)
            return 0;
        size = static_cast<long>(st.st_size);
    } else {
        // Nothing by that name, but a pattern ("*.pal") may match files: the size
        // of the first, and the read of the name as typed fails with its message.
        std::vector<DosEntry> found = dos_search(name, 0);
        if (found.empty())
            return 0;
        size = found.front().size;
    }

    // The file's red, green and blue replace the palette's; the filler bytes stay.
    PALETTE pal;
    palette_snapshot(pal);
    if (size == PAL_RAW_SIZE || size == PAL_FILE_SIZE) {
        PaletteResult r = palette_read_file(path, static_cast<size_t>(size), pal);
        if (r == PAL_CANNOT_OPEN)
            return fail_shown("Unable To Load Palette File!");
        if (r == PAL_INVALID) {
            msg_box("Invalid Palette File!", "Ok", "");
            return -1;
        }
        palette_apply(pal);
        return 0;
    }
    if (size > PAL_FILE_SIZE) {
        PALETTE picture;
        if (pcx_load_palette_checked(path, picture) != PCX_OK)
            return fail_shown("Unable To Load Palette From File!");
        for (int i = 0; i < 256; i++) {
            pal[i].r = picture[i].r;
            pal[i].g = picture[i].g;
            pal[i].b = picture[i].b;
        }
        palette_apply(pal);
        return 0;
    }
    return 0;
}

void prime_palette()
{
    static const struct {
        int index;
        unsigned char r, g, b;
    } colours[] = {
        {0, 0, 0, 0}, {252, 0, 0, 52}, {253, 12, 12, 12}, {254, 32, 32, 32}, {255, 52, 52, 52},
    };
    for (const auto &c : colours) {
        global_pal[c.index].r = c.r;
        global_pal[c.index].g = c.g;
        global_pal[c.index].b = c.b;
    }
}

int save_palette(const RGB *pal, const char *name)
{
    std::string path = dos_resolve(name);
    if (path.empty())
        return -1;
    return palette_write_file(path, pal);
}
