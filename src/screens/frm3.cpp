// frm3: the tile image editor. Paints the current tile magnified, edits it pixel
// by pixel, mirrors it, undoes, steps through the set, and brings a PCX picture
// in (resized, or cropped and extended with a block picker) or writes one out.
// Called by the map screen and the tile set browser through frm3_handle.
//
// Sections: state | set-up and snapshots | drawing | palette grid | PCX import
// and export | the loop
#include "screens/frm3.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "formats/file_io.h"
#include "formats/pcx.h"
#include "model/history.h"
#include "model/sampler.h"
#include "model/state.h"
#include "platform/dos.h"
#include "platform/platform.h"
#include "screens/current_panel.h"
#include "screens/frm4.h"
#include "screens/help.h"

// --- state -----------------------------------------------------------------

int block_x = 10, block_y = 10;
int maxsize_x = 450, maxsize_y = 370;
TILE backup_tile = nullptr;
TILE undo_tile = nullptr;
std::string pcxfile;
BITMAP *frm3_bg = nullptr;

Widget frm3_obj1, frm3_obj2, frm3_obj3, frm3_obj4, frm3_obj5, frm3_obj6, frm3_obj7, frm3_obj8,
    frm3_obj9, frm3_objA, frm3_objB;

namespace
{

const char CONTEXT[] = "tile image editor";

// The editor's area: the pointer range, and the area saved beneath it (two
// columns wider than the range's right end so panel 2 is put back whole).
const int AREA_X1 = 125, AREA_Y1 = 45, AREA_X2 = 526, AREA_Y2 = 375;
const int BG_X2 = 526, BG_Y2 = 379;
const int GRID_X = 130, GRID_Y = 50, GRID_SIZE = 320;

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

size_t tile_bytes()
{
    return static_cast<size_t>(tilesize_x) * tilesize_y;
}

// A rectangle filled on the virtual screen straight into its rows.
void fill(int x1, int y1, int x2, int y2, int colour)
{
    if (x1 < 0)
        x1 = 0;
    if (y1 < 0)
        y1 = 0;
    if (x2 > vscreen->w - 1)
        x2 = vscreen->w - 1;
    if (y2 > vscreen->h - 1)
        y2 = vscreen->h - 1;
    for (int y = y1; y <= y2; y++)
        std::memset(vscreen->line[y] + x1, colour, static_cast<size_t>(x2 - x1 + 1));
}

} // namespace

// --- set-up and snapshots ----------------------------------------------------

void frm3_init()
{
    frm3_objA = {465, 85, 515, 99, "HFlip"};
    frm3_objB = {465, 105, 515, 119, "VFlip"};
    frm3_obj1 = {465, 155, 505, 169, "Load"};
    frm3_obj2 = {465, 175, 505, 189, "Save"};
    frm3_obj3 = {465, 195, 505, 209, "Cols"};
    frm3_obj4 = {465, 215, 505, 229, "Undo"};
    frm3_obj5 = {465, 235, 505, 249, "Done"};
    frm3_obj6 = {465, 265, 480, 279, "["};
    frm3_obj7 = {465, 335, 480, 349, "]"};
    frm3_obj8 = {495, 265, 510, 279, "<"};
    frm3_obj9 = {495, 335, 510, 349, ">"};

    set_screen_range(AREA_X1, AREA_Y1, AREA_X2, AREA_Y2);
    plat_position_mouse(295, 210);

    block_x = GRID_SIZE / tilesize_x;
    block_y = GRID_SIZE / tilesize_y;
    maxsize_x = GRID_X + tilesize_x * block_x;
    maxsize_y = GRID_Y + tilesize_y * block_y;
}

void frm3_setundo()
{
    std::memcpy(undo_tile, cur(), tile_bytes());
}

void frm3_restore()
{
    std::memcpy(cur(), undo_tile, tile_bytes());
}

void frm3_baseline()
{
    std::memcpy(backup_tile, cur(), tile_bytes());
    frm3_setundo();
}

void frm3_check()
{
    if (std::memcmp(cur(), backup_tile, tile_bytes()) == 0)
        return;
    if (msg_box("Keep changes made to image?", "Yes", "No") == 2)
        std::memcpy(cur(), backup_tile, tile_bytes());
}

// Byte by byte: every index is kept, 0 included.
void frm3_hflip()
{
    TILE t = cur();
    const int w = tilesize_x, h = tilesize_y;
    for (int x = 0; x < w / 2; x++) {
        unsigned char *a = t + x * h, *b = t + (w - 1 - x) * h;
        for (int y = 0; y < h; y++) {
            unsigned char c = a[y];
            a[y] = b[y];
            b[y] = c;
        }
    }
}

void frm3_vflip()
{
    TILE t = cur();
    const int w = tilesize_x, h = tilesize_y;
    for (int x = 0; x < w; x++) {
        unsigned char *col = t + x * h;
        for (int y = 0; y < h / 2; y++) {
            unsigned char c = col[y];
            col[y] = col[h - 1 - y];
            col[h - 1 - y] = c;
        }
    }
}

// --- drawing -----------------------------------------------------------------

void frm3_draw()
{
    plat_show_mouse(false);
    if (frm3_bg)
        blit(vscreen, frm3_bg, AREA_X1, AREA_Y1, 0, 0, frm3_bg->w, frm3_bg->h);
    spec_drawbox_up(446, 150, 516, 255, "", vscreen);
    spec_drawbox_up(446, 80, 526, 125, "", vscreen);
    spec_drawbox_up(AREA_X1, AREA_Y1, 455, AREA_Y2, "", vscreen);
    spec_drawbox_up(462, 262, 483, 352, "", vscreen);
    spec_drawbox_up(492, 262, 513, 352, "", vscreen);
    const Widget *buttons[] = {&frm3_objA, &frm3_objB, &frm3_obj1, &frm3_obj2,
                               &frm3_obj3, &frm3_obj4, &frm3_obj5, &frm3_obj6,
                               &frm3_obj7, &frm3_obj8, &frm3_obj9};
    for (const Widget *w : buttons)
        spec_drawbox_up(w->x1, w->y1, w->x2, w->y2, w->caption, vscreen);
    plat_show_mouse(true);
}

void frm3_drawgrid()
{
    const TILE t = cur();
    const int w = tilesize_x, h = tilesize_y;
    const int row_w = w * block_x;
    unsigned char row[GRID_SIZE];
    plat_show_mouse(false);
    // One screen row per tile row, copied into the block_y rows of its cells.
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++)
            std::memset(row + x * block_x, t[x * h + y], static_cast<size_t>(block_x));
        for (int k = 0; k < block_y; k++)
            std::memcpy(vscreen->line[GRID_Y + y * block_y + k] + GRID_X, row,
                        static_cast<size_t>(row_w));
    }
    plat_show_mouse(true);
}

void frm3_drawpanel()
{
    current_panel_refresh();
}

void frm3_drawtile()
{
    plat_vsync();
    frm3_drawgrid();
    frm3_drawpanel();
}

void frm3_drawcols()
{
    plat_show_mouse(false);
    const int strips[2][2] = {{468, curcol_lb}, {498, curcol_rb}};
    for (const auto &s : strips) {
        for (int k = 0; k < 5; k++) {
            int idx = s[1] - 2 + k;
            int colour = idx >= 0 && idx <= 255 ? idx : MEDIUM_COLOR;
            fill(s[0], 284 + 10 * k, s[0] + 9, 289 + 10 * k, colour);
        }
    }
    rect(vscreen, 467, 303, 478, 310, BLACK_COLOR);
    rect(vscreen, 497, 303, 508, 310, LIGHT_COLOR);
    plat_show_mouse(true);
}

// --- palette grid --------------------------------------------------------------

namespace
{

const int SWATCH_X = 285, SWATCH_Y = 115, SWATCH_STEP = 11;

// The palette index whose swatch frame holds the point, or -1.
int swatch_at(int mx, int my)
{
    int fx = mx - (SWATCH_X - 1), fy = my - (SWATCH_Y - 1);
    if (fx < 0 || fy < 0 || fx >= 16 * SWATCH_STEP || fy >= 16 * SWATCH_STEP)
        return -1;
    return (fx / SWATCH_STEP) * 16 + fy / SWATCH_STEP;
}

void swatch_frame(int idx, int colour)
{
    int x = SWATCH_X + SWATCH_STEP * (idx / 16), y = SWATCH_Y + SWATCH_STEP * (idx % 16);
    rect(vscreen, x - 1, y - 1, x + 9, y + 9, colour);
}

} // namespace

void frm3_frm1_cols()
{
    plat_show_mouse(false);
    for (int idx = 0; idx < 256; idx++) {
        int x = SWATCH_X + SWATCH_STEP * (idx / 16), y = SWATCH_Y + SWATCH_STEP * (idx % 16);
        fill(x, y, x + 8, y + 8, idx);
        swatch_frame(idx, MEDIUM_COLOR);
    }
    swatch_frame(curcol_lb, BLACK_COLOR);
    swatch_frame(curcol_rb, LIGHT_COLOR);
    plat_show_mouse(true);
}

void frm3_frm1()
{
    set_screen_range(280, 110, 516, 293);
    plat_show_mouse(false);
    BitmapPtr saved = bitmap_ptr(create_bitmap_ex(8, 185, 185));
    if (saved)
        blit(vscreen, saved.get(), 280, 110, 0, 0, 185, 185);
    Widget ok = {465, 195, 505, 209, " Ok "};
    spec_drawbox_up(ok.x1, ok.y1, ok.x2, ok.y2, ok.caption, vscreen);
    spec_drawbox_up(280, 110, 463, 293, "", vscreen);
    const Widget *blanked[] = {&frm3_obj1, &frm3_obj2, &frm3_obj4, &frm3_obj5};
    for (const Widget *w : blanked)
        fill(w->x1, w->y1, w->x2, w->y2, MEDIUM_COLOR);
    plat_show_mouse(true);
    frm3_frm1_cols();

    for (;;) {
        plat_poll();
        int mx = plat_mouse_x(), my = plat_mouse_y(), mb = plat_mouse_b();
        int idx = swatch_at(mx, my);
        if (idx >= 0 && (mb & 1)) {
            curcol_lb = idx;
            frm3_frm1_cols();
            while (plat_mouse_b() & 1)
                plat_poll();
        }
        if (idx >= 0 && (mb & 2)) {
            curcol_rb = idx;
            frm3_frm1_cols();
            while (plat_mouse_b() & 2)
                plat_poll();
        }
        if (clicked(ok) || keyhit(ok, KEY_ENTER))
            break;
    }

    plat_show_mouse(false);
    if (saved)
        blit(saved.get(), vscreen, 0, 0, 280, 110, 185, 185);
    plat_show_mouse(true);
    drawbox_up(frm3_obj1);
    drawbox_up(frm3_obj2);
    drawbox_up(frm3_obj3);
    drawbox_up(frm3_obj4);
    drawbox_up(frm3_obj5);
    set_screen_range(AREA_X1, AREA_Y1, AREA_X2, AREA_Y2);
    frm3_drawcols();
}

// --- PCX import and export -------------------------------------------------------

namespace
{

int refuse_load()
{
    msg_box("Unable To Load PCX File!", "Ok", "");
    return 0;
}

int clamp(int v, int lo, int hi)
{
    return v < lo ? lo : v > hi ? hi : v;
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
    BitmapPtr saved = bitmap_ptr(create_bitmap_ex(8, sw, sh));
    if (!saved)
        return false;
    sx = sy = 0;

    plat_show_mouse(false);
    blit(vscreen, saved.get(), sl, st, 0, 0, sw, sh);
    Widget done = {R + 5, 233, R + 50, 247, "Done"};
    spec_drawbox_up(R - 3, 230, R + 55, 250, "", vscreen);
    spec_drawbox_up(done.x1, done.y1, done.x2, done.y2, done.caption, vscreen);
    spec_drawbox_up(L, T, R, B, "", vscreen);
    auto view = [&] {
        plat_show_mouse(false);
        // The frame is one pixel larger than the block, so at the right or bottom
        // limit it lies on the panel just past the picture: clear that too.
        fill(L + 10, T + 10 + H, L + 10 + W, T + 10 + H, MEDIUM_COLOR);
        fill(L + 10 + W, T + 10, L + 10 + W, T + 10 + H, MEDIUM_COLOR);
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
            sx = clamp(mx - (L + 10), 0, max_sx);
            sy = clamp(my - (T + 10), 0, max_sy);
            plat_vsync();
            view();
        }
        for (const auto &s : steps)
            if (keyhit(0, 0, 0, 0, s.key, "")) {
                sx = clamp(sx + s.dx, 0, max_sx);
                sy = clamp(sy + s.dy, 0, max_sy);
                plat_vsync();
                view();
            }
        if (clicked(done) || keyhit(done, KEY_ENTER))
            break;
    }

    plat_show_mouse(false);
    blit(saved.get(), vscreen, 0, 0, sl, st, sw, sh);
    plat_show_mouse(true);
    set_screen_range(AREA_X1, AREA_Y1, AREA_X2, AREA_Y2);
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
            return 0;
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
        return 1;
    }

    if (msg_box("       Invalid Bitmap Size!       ", "Resize", "Crop/Extend") == 1) {
        sample_bitmap(pic.get(), cur(), tx, ty);
        return 1;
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
    return 1;
}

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

// --- the loop --------------------------------------------------------------------

namespace
{

// The file selector for "*.pcx"; the name chosen, or "".
std::string frm3_choose(const char *mode)
{
    wildcard = "*.pcx";
    modeflag = mode;
    // The editor's keys never read the key buffer: the selector starts from an
    // empty one.
    plat_clear_keybuf();
    std::string name = frm4_handle();
    plat_set_context(CONTEXT);
    return name;
}

void frm3_load()
{
    pcxfile = frm3_choose("Load");
    if (!pcxfile.empty())
        frm3_loadpcx(pcxfile.c_str());
    frm3_init();
    frm3_drawtile();
}

void frm3_save()
{
    pcxfile = frm3_choose("Save");
    if (!pcxfile.empty() && frm3_savepcx(pcxfile.c_str()) != 0)
        msg_box("Unable To Save!", "Ok", "");
    frm3_init();
    frm3_drawtile();
}

void frm3_step(int delta)
{
    frm3_check();
    // The tile as kept is one step, the move to the next tile with it (its undo
    // makes the kept tile current again).
    int next = curtile + delta;
    if (next >= 1 && next <= numtiles)
        curtile = next;
    history_commit();
    frm3_init();
    frm3_baseline();
    history_begin_tile(curtile);
    frm3_drawtile();
}

// The pixel under the pointer takes the colour; its cell is filled after a frame.
void frm3_setpixel(int x, int y, int colour)
{
    cur()[x * tilesize_y + y] = static_cast<unsigned char>(colour);
    plat_vsync();
    plat_show_mouse(false);
    int cx = GRID_X + x * block_x, cy = GRID_Y + y * block_y;
    fill(cx, cy, cx + block_x - 1, cy + block_y - 1, colour);
    plat_show_mouse(true);
}

void frm3_paint(int mx, int my, int mb)
{
    if (!(mb & 3) || mx < GRID_X || my < GRID_Y || mx >= maxsize_x || my >= maxsize_y)
        return;
    int x = (mx - GRID_X) / block_x, y = (my - GRID_Y) / block_y;
    if (mb & 1)
        frm3_setpixel(x, y, curcol_lb);
    if (mb & 2)
        frm3_setpixel(x, y, curcol_rb);
}

// A colour strip button: clicked, or its key shown pressed where the pointer is.
bool colour_button(const Widget &w, int keycode)
{
    return clicked(w) || skeyhit(w.x1, w.y1, w.x2, w.y2, keycode, w.caption);
}

void step_colour(int &colour, int delta)
{
    colour = clamp(colour + delta, 0, 255);
    frm3_drawcols();
}

void release_buffers()
{
    free_tile(backup_tile);
    free_tile(undo_tile);
    backup_tile = undo_tile = nullptr;
    if (frm3_bg) {
        destroy_bitmap(frm3_bg);
        frm3_bg = nullptr;
    }
}

} // namespace

bool frm3_pass()
{
    int mx = plat_mouse_x(), my = plat_mouse_y(), mb = plat_mouse_b();
    frm3_paint(mx, my, mb);

    bool done = false;
    if (clicked(frm3_obj1) || keyhit(frm3_obj1, KEY_L))
        frm3_load();
    if (clicked(frm3_obj2) || keyhit(frm3_obj2, KEY_S))
        frm3_save();
    if (clicked(frm3_obj3) || keyhit(frm3_obj3, KEY_C))
        frm3_frm1();
    if (clicked(frm3_obj4) || keyhit(frm3_obj4, KEY_U)) {
        frm3_restore();
        frm3_drawtile();
    }
    if (colour_button(frm3_obj6, KEY_OPENBRACE))
        step_colour(curcol_lb, -1);
    if (colour_button(frm3_obj7, KEY_CLOSEBRACE))
        step_colour(curcol_lb, 1);
    if (colour_button(frm3_obj8, KEY_COMMA))
        step_colour(curcol_rb, -1);
    if (colour_button(frm3_obj9, KEY_STOP))
        step_colour(curcol_rb, 1);
    if (clicked(frm3_obj5) || keyhit(frm3_obj5, KEY_ENTER))
        done = true;
    if (clicked(frm3_objA) || keyhit(frm3_objA, KEY_H)) {
        frm3_hflip();
        frm3_drawtile();
    }
    if (clicked(frm3_objB) || keyhit(frm3_objB, KEY_V)) {
        frm3_vflip();
        frm3_drawtile();
    }
    if (keyhit(0, 0, 0, 0, KEY_MINUS_PAD, ""))
        frm3_step(-1);
    if (keyhit(0, 0, 0, 0, KEY_PLUS_PAD, ""))
        frm3_step(1);
    if (keyhit(0, 0, 0, 0, KEY_F1, "")) {
        frm3_help();
        plat_set_context(CONTEXT);
        frm3_init();
        frm3_drawtile();
    }
    return done;
}

void frm3_close()
{
    frm3_check();
    history_commit();
    plat_show_mouse(false);
    if (frm3_bg) {
        blit(frm3_bg, vscreen, 0, 0, AREA_X1, AREA_Y1, frm3_bg->w, frm3_bg->h);
        destroy_bitmap(frm3_bg);
        frm3_bg = nullptr;
    }
    plat_show_mouse(true);
}

void frm3_handle()
{
    if (curtile < 1 || curtile > numtiles || !tile_array[curtile])
        return;
    plat_set_context(CONTEXT);
    // The snapshots and the saved area, once per use of the editor; released
    // however the loop ends.
    struct Buffers {
        ~Buffers() { release_buffers(); }
    } buffers;
    release_buffers();
    backup_tile = new_tile();
    undo_tile = new_tile();
    frm3_bg = create_bitmap_ex(8, BG_X2 - AREA_X1 + 1, BG_Y2 - AREA_Y1 + 1);
    if (!backup_tile || !undo_tile || !frm3_bg) {
        msg_box("Not Enough Memory To Edit The Image!", "Ok", "");
        return;
    }

    frm3_init();
    frm3_baseline();
    history_begin_tile(curtile); // each tile's visit, as kept, is one step
    frm3_draw();
    frm3_drawtile();
    frm3_drawcols();
    bool done = false;
    while (!done) {
        plat_poll();
        plat_set_context(CONTEXT);
        done = frm3_pass();
    }
    frm3_close();
}
