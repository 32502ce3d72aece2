// frm3's PCX part: a picture brought into the current tile (taken as it is when
// its size is the tile's, else resized, or cropped and extended with the block
// picker) and the tile written out as a picture. Called by the editor's Load
// and Save (frm3.cpp) and by the tests.
//
// Sections: the block picker | import | export
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "formats/file_io.h"
#include "formats/pcx.h"
#include "model/sampler.h"
#include "model/state.h"
#include "platform/dos.h"
#include "platform/platform.h"
#include "screens/frm3.h"
#include "ui/saved_area.h"

// --- the block picker --------------------------------------------------------

namespace
{

// Pictures whose size differs from the tile's must fit the block picker.
const int PICTURE_MAX_W = 480, PICTURE_MAX_H = 360;

// The picture's own palette: read, never shown nor matched.
PALETTE dummy_pal;

using BitmapPtr = std::unique_ptr<BITMAP, void (*)(BITMAP *)>;
BitmapPtr bitmap_ptr(BITMAP *b)
{
    return BitmapPtr(b, [](BITMAP *p) {
        if (p)
            destroy_bitmap(p);
    });
}

TILE cur()
{
    return tile_array[curtile];
}

int refuse_load()
{
    msg_box("Unable To Load PCX File!", "Ok", "");
    return -1;
}

// The block picker over the extended picture: the offset of the tile-sized block
// to keep. False when the area beneath could not be saved (nothing was drawn).
bool frm3_pickblock(BITMAP *ext, int &sx, int &sy)
{
    const int tx = tilesize_x, ty = tilesize_y;
    const int W = ext->w, H = ext->h;
    const int max_sx = W - tx, max_sy = H - ty;
    // The panel is the picture's width plus its margins, but never narrower than
    // the position label needs (its longest text is that of the largest offsets):
    // a narrower one let the label run past the panel, smear as it changed and
    // stay on the screen beyond the area put back.
    char longest[40];
    std::snprintf(longest, sizeof longest, "X: %d  Y: %d", max_sx, max_sy);
    const int label_w = 8 * static_cast<int>(std::strlen(longest)) + 10;
    const int PW = W > label_w ? W : label_w;
    const int L = 310 - PW / 2, R = 330 + PW / 2, T = 230 - H / 2, B = 260 + H / 2;
    const int sl = L, st = T, sw = R + 55 - L + 1, sh = B - T + 1;
    plat_show_mouse(false);
    SavedArea saved(sl, st, sw, sh);
    if (!saved.held()) {
        plat_show_mouse(true);
        return false;
    }
    sx = sy = 0;

    Widget done = {R + 5, 233, R + 50, 247, "Done"};
    spec_drawbox_up(R - 3, 230, R + 55, 250, "", vscreen);
    spec_drawbox_up(done.x1, done.y1, done.x2, done.y2, done.caption, vscreen);
    spec_drawbox_up(L, T, R, B, "", vscreen);
    auto view = [&] {
        plat_show_mouse(false);
        // The frame is one pixel larger than the block, so at the right or bottom
        // limit it lies on the panel just past the picture: clear that too.
        frm3_fill(L + 10, T + 10 + H, L + 10 + W, T + 10 + H, MEDIUM_COLOR);
        frm3_fill(L + 10 + W, T + 10, L + 10 + W, T + 10 + H, MEDIUM_COLOR);
        blit(ext, vscreen, 0, 0, L + 10, T + 10, W, H);
        rect(vscreen, L + 10 + sx, T + 10 + sy, L + 10 + sx + tx, T + 10 + sy + ty, LIGHT_COLOR);
        rectfill(vscreen, L + 15, B - 17, R - 15, B - 2, MEDIUM_COLOR);
        char label[40];
        std::snprintf(label, sizeof label, "X: %d  Y: %d", sx, sy);
        textout_ex(vscreen, font, label, L + 15, B - 17, BLACK_COLOR, -1);
        plat_show_mouse(true);
    };
    view();
    set_screen_range(L + 10, T + 10, R + 55, B - 20);

    const struct {
        int key, dx, dy;
    } steps[] = {{KEY_RIGHT, 1, 0}, {KEY_LEFT, -1, 0}, {KEY_DOWN, 0, 1}, {KEY_UP, 0, -1}};
    for (;;) {
        plat_poll();
        int mx = plat_mouse_x(), my = plat_mouse_y(), mb = plat_mouse_b();
        if ((mb & 1) && mx <= R - 10) {
            sx = std::clamp(mx - (L + 10), 0, max_sx);
            sy = std::clamp(my - (T + 10), 0, max_sy);
            plat_vsync();
            view();
        }
        for (const auto &s : steps)
            if (keyhit(0, 0, 0, 0, s.key, "")) {
                sx = std::clamp(sx + s.dx, 0, max_sx);
                sy = std::clamp(sy + s.dy, 0, max_sy);
                plat_vsync();
                view();
            }
        if (clicked(done) || keyhit(done, KEY_ENTER))
            break;
    }

    plat_show_mouse(false);
    saved.restore();
    plat_show_mouse(true);
    frm3_set_range();
    return true;
}

// Tile pixel (x, y) = bitmap pixel (ox + x, oy + y).
void store_block(BITMAP *bmp, int ox, int oy)
{
    TILE t = cur();
    for (int x = 0; x < tilesize_x; x++)
        for (int y = 0; y < tilesize_y; y++)
            t[x * tilesize_y + y] = bmp->line[oy + y][ox + x];
}

} // namespace

// --- import ------------------------------------------------------------------

int frm3_loadpcx(const char *name)
{
    const int tx = tilesize_x, ty = tilesize_y;
    std::string path = dos_resolve(name);
    if (path.empty())
        return refuse_load();

    BitmapPtr pic = bitmap_ptr(nullptr);
    try {
        // The very bytes checked are the ones decoded; the size is judged from
        // the header alone, before the rest is checked or anything is decoded
        // (a file above the read cap is judged by its first bytes).
        std::vector<uint8_t> bytes;
        FileReadResult read = file_read_bytes(path, PCX_MAX_FILE, true, bytes);
        if (read == FILE_READ_TOO_BIG)
            file_read_bytes(path, PCX_HEADER_SIZE, false, bytes);
        else if (read != FILE_READ_OK)
            return refuse_load();
        int w = 0, h = 0;
        if (pcx_header_size(bytes.data(), bytes.size(), &w, &h) != PCX_OK)
            return refuse_load();
        bool exact = w == tx && h == ty;
        if (!exact && (w > PICTURE_MAX_W || h > PICTURE_MAX_H)) {
            msg_box("Cannot Handle Images Larger Than 480x360!", "Ok", "");
            return -1;
        }
        if (read != FILE_READ_OK)
            return refuse_load();
        pic.reset(pcx_decode(bytes.data(), bytes.size(), false, dummy_pal));
    } catch (const std::bad_alloc &) {
        return refuse_load();
    }
    if (!pic)
        return refuse_load();

    const int w = pic->w, h = pic->h;
    if (w == tx && h == ty) {
        store_block(pic.get(), 0, 0);
        return 0;
    }

    if (msg_box("       Invalid Bitmap Size!       ", "Resize", "Crop/Extend") == 1) {
        sample_bitmap(pic.get(), cur(), tx, ty);
        return 0;
    }

    BitmapPtr ext = bitmap_ptr(create_bitmap_ex(8, w > tx ? w : tx, h > ty ? h : ty));
    if (!ext)
        return refuse_load();
    clear_to_color(ext.get(), BLACK_COLOR);
    blit(pic.get(), ext.get(), 0, 0, 0, 0, w, h);
    int sx = 0, sy = 0;
    if (!(w < tx && h < ty) && !frm3_pickblock(ext.get(), sx, sy))
        return refuse_load();
    store_block(ext.get(), sx, sy);
    return 0;
}

// --- export ------------------------------------------------------------------

int frm3_savepcx(const char *name)
{
    std::string path = dos_resolve(name);
    if (path.empty())
        return 1;
    BitmapPtr bmp = bitmap_ptr(tile2bitmap(cur()));
    if (!bmp)
        return 1;
    return pcx_save(path, bmp.get(), global_pal);
}
