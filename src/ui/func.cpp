// The shared widget routines (boxes, click and key tests, message box, entry
// fields) and the tile image helpers. Called by every screen; everything here
// draws on the virtual screen or a given bitmap and reads input through the
// platform layer.
//
// Sections: boxes | input tests | message box | entry fields | tile images
#include "ui/func.h"

#include <cstring>
#include <new>
#include <vector>

#include "platform/platform.h"
#include "ui/saved_area.h"

namespace
{

// Division rounding down, for centring on coordinates that may be negative.
int floor_div(int a, int b)
{
    // C++ division truncates toward zero, so a negative a is negated, rounded up and negated back:
    // floor_div(-3, 2) is -((3 + 1) / 2) = -2, where -3 / 2 gives -1. b has to be positive.
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// Checks neither the corner order nor the pointer; the drawbox and spec_drawbox wrappers do what
// their target needs. The order of the calls matters, as each later shape paints over part of the
// one before.
void box_up_pixels(BITMAP *bmp, int x1, int y1, int x2, int y2, const char *caption)
{
    rectfill(bmp, x1 + 1, y1 + 1, x2 - 1, y2 - 1, MEDIUM_COLOR);
    rect(bmp, x1 + 1, y1 + 1, x2 - 1, y2 - 1, LIGHT_COLOR);
    // Starting at y1 + 2 leaves the top right corner light, while the bottom line below takes over
    // the bottom left one.
    vline(bmp, x2 - 1, y1 + 2, y2 - 1, DARK_COLOR);
    hline(bmp, x1 + 1, y2 - 1, x2 - 1, DARK_COLOR);
    rect(bmp, x1, y1, x2, y2, BLACK_COLOR);
    int len = static_cast<int>(std::strlen(caption));
    // Centring counts 8 pixels a character, so half the caption is 4 * len. "Yes" in a box from x
    // 280 to 315 starts at 297 - 12 + 1 = 286. Background -1 keeps the box colour behind the
    // letters.
    textout_ex(bmp, font, caption, floor_div(x1 + x2, 2) - 4 * len + 1, floor_div(y1 + y2, 2) - 3,
               BLACK_COLOR, -1);
}

void box_down_pixels(BITMAP *bmp, int x1, int y1, int x2, int y2, const char *caption)
{
    rectfill(bmp, x1 + 1, y1 + 1, x2 - 1, y2 - 1, MEDIUM_COLOR);
    rect(bmp, x1 + 1, y1 + 1, x2 - 1, y2 - 1, DARK_COLOR);
    vline(bmp, x2 - 1, y1 + 2, y2 - 1, MEDIUM_COLOR);
    // Starts at x1 + 2, unlike the raised box's line, so the bottom left corner stays dark with
    // the shaded left edge.
    hline(bmp, x1 + 2, y2 - 1, x2 - 1, MEDIUM_COLOR);
    rect(bmp, x1, y1, x2, y2, BLACK_COLOR);
    int len = static_cast<int>(std::strlen(caption));
    // One pixel further right and down than in the raised box, so the caption moves with the
    // button when it is pressed.
    textout_ex(bmp, font, caption, floor_div(x1 + x2, 2) - 4 * len + 2, floor_div(y1 + y2, 2) - 2,
               BLACK_COLOR, -1);
}

} // namespace

// --- boxes ---------------------------------------------------------------

void drawbox_up(int x1, int y1, int x2, int y2, const char *caption)
{
    if (x2 < x1 || y2 < y1)
        return;
    plat_show_mouse(false);
    box_up_pixels(vscreen, x1, y1, x2, y2, caption);
    plat_show_mouse(true);
}

void drawbox_down(int x1, int y1, int x2, int y2, const char *caption)
{
    if (x2 < x1 || y2 < y1)
        return;
    plat_show_mouse(false);
    box_down_pixels(vscreen, x1, y1, x2, y2, caption);
    plat_show_mouse(true);
}

void spec_drawbox_up(int x1, int y1, int x2, int y2, const char *caption, BITMAP *bmp)
{
    if (x2 < x1 || y2 < y1)
        return;
    // The pointer is left alone here, since bmp is whatever bitmap the caller is composing.
    box_up_pixels(bmp, x1, y1, x2, y2, caption);
}

void spec_drawbox_down(int x1, int y1, int x2, int y2, const char *caption, BITMAP *bmp)
{
    if (x2 < x1 || y2 < y1)
        return;
    box_down_pixels(bmp, x1, y1, x2, y2, caption);
}

// --- input tests ---------------------------------------------------------

int clicked(int x1, int y1, int x2, int y2, int button, const char *caption)
{
    int mx = plat_mouse_x(), my = plat_mouse_y(), mb = plat_mouse_b();
    // The edges belong to the box. button is a bit mask: with several bits set, one of those
    // buttons being down is enough.
    if (mx < x1 || mx > x2 || my < y1 || my > y2 || !(mb & button))
        return 0;
    drawbox_down(x1, y1, x2, y2, caption);
    // The pointer is penned inside the box until the release, so a press can't be dragged off and
    // cancelled: once down, it counts.
    plat_set_mouse_range(x1, y1, x2, y2);
    while (plat_mouse_b() & button)
        plat_poll();
    drawbox_up(x1, y1, x2, y2, caption);
    // Goes back to the range last recorded by set_screen_range. One set directly through
    // plat_set_mouse_range is not recorded and would be lost here.
    plat_set_mouse_range(mouserange_x1, mouserange_y1, mouserange_x2, mouserange_y2);
    return 1;
}

static int key_test(int x1, int y1, int x2, int y2, int keycode, const char *caption, bool move)
{
    if (!plat_key(keycode))
        return 0;
    // Zero coordinates mean a key without a button on the screen, as filelist_arrow_keys passes
    // them; then nothing is drawn and the pointer stays put.
    bool box = x1 != 0 && x2 != 0;
    if (box) {
        drawbox_down(x1, y1, x2, y2, caption);
        if (move)
            plat_position_mouse(floor_div(x1 + x2, 2), floor_div(y1 + y2, 2));
    }
    // Blocks until the key is up, so holding it gives one hit and the caller acts on the release.
    while (plat_key(keycode))
        plat_poll();
    if (box)
        drawbox_up(x1, y1, x2, y2, caption);
    return 1;
}

int keyhit(int x1, int y1, int x2, int y2, int keycode, const char *caption)
{
    return key_test(x1, y1, x2, y2, keycode, caption, true);
}

int skeyhit(int x1, int y1, int x2, int y2, int keycode, const char *caption)
{
    return key_test(x1, y1, x2, y2, keycode, caption, false);
}

// Sets the range and records it in the globals, which is what lets clicked return to it after
// penning the pointer in a button.
void set_screen_range(int x1, int y1, int x2, int y2)
{
    plat_set_mouse_range(x1, y1, x2, y2);
    mouserange_x1 = x1;
    mouserange_y1 = y1;
    mouserange_x2 = x2;
    mouserange_y2 = y2;
}

// --- message box ---------------------------------------------------------

int msg_box(const char *message, const char *caption1, const char *caption2)
{
    int m = static_cast<int>(std::strlen(message));
    int c1 = static_cast<int>(std::strlen(caption1));
    int c2 = static_cast<int>(std::strlen(caption2));
    // Half the message at 8 pixels a character plus 16 pixels of margin: 10 characters give 56, a
    // box from x 264 to 376 and text starting at 280.
    int half = 4 * (m + 4);
    int bx1 = 320 - half, by1 = 240, bx2 = 320 + half, by2 = 300;

    // The caller's range is put aside first because set_screen_range overwrites the mouserange
    // globals. They must hold the box's own range while it is open, since clicked restores from
    // them.
    mouseborder_x1 = mouserange_x1;
    mouseborder_y1 = mouserange_y1;
    mouseborder_x2 = mouserange_x2;
    mouseborder_y2 = mouserange_y2;
    set_screen_range(bx1, by1, bx2, by2);

    // Both buttons take their width from the longer caption.
    int w = 10 * (c1 > c2 ? c1 : c2);

    // Put back on every way out, also when the input ends while the box waits.
    plat_show_mouse(false);
    // Has to come before the box is drawn and while the pointer is hidden, or either would be
    // saved as part of the background. The area is 4 pixels wider and taller than the box.
    SavedArea saved(bx1, by1, 2 * half + 5, 65);
    plat_show_mouse(true);

    bool two = c2 != 0;
    Widget b1, b2;
    // One button is centred on x 320; two stand either side of it with a gap from 315 to 325. For
    // "Yes" and "No", w is 30 and they span 280 to 315 and 325 to 360.
    if (!two) {
        b1 = {315 - w / 2, 275, 325 + w / 2, 295, caption1};
        b2 = {0, 0, 0, 0, ""};
    } else {
        b1 = {310 - w, 275, 315, 295, caption1};
        b2 = {325, 275, 330 + w, 295, caption2};
    }
    plat_position_mouse(floor_div(b1.x1 + b1.x2, 2), 285);

    drawbox_up(bx1, by1, bx2, by2, "");
    plat_show_mouse(false);
    textout_ex(vscreen, font, message, 320 - 4 * m, 250, BLACK_COLOR, -1);
    plat_show_mouse(true);
    drawbox_up(b1);
    if (two)
        drawbox_up(b2);

    // A "Yes"/"No" question also takes Y and N.
    bool yes_no = std::strcmp(caption1, "Yes") == 0 && std::strcmp(caption2, "No") == 0;
    // 0 means undecided; 1 is the first button and 2 the second. With a single button Escape is
    // not tested, so only a click or Enter closes the box.
    int answer = 0;
    while (answer == 0) {
        plat_poll();
        if (clicked(b1) || keyhit(b1, KEY_ENTER) || (yes_no && keyhit(b1, KEY_Y)))
            answer = 1;
        if (two && (clicked(b2) || keyhit(b2, KEY_ESC) || (yes_no && keyhit(b2, KEY_N))))
            answer = 2;
    }
    // The key that closed the box is up by now; its character (Enter's 13) is
    // not left for the screen beneath.
    plat_clear_keybuf();

    plat_show_mouse(false);
    // The background returns while the pointer is still hidden, before the caller gets its own
    // range back.
    saved.restore();
    plat_show_mouse(true);

    set_screen_range(mouseborder_x1, mouseborder_y1, mouseborder_x2, mouseborder_y2);
    return answer;
}

// --- entry fields --------------------------------------------------------

namespace
{

// The entry field loop shared by get_input and get_numstr; erase_w is the width
// of the area erased before each redraw, accept says which characters count.
std::string entry_field(int x, int y, int colour, int maxlen, int erase_w, bool digits_only,
                        bool *escaped = nullptr)
{
    if (maxlen > 127)
        maxlen = 127; // the text lives in a 128-byte block
    std::string text;
    textout_ex(vscreen, font, "_", x, y, colour, -1);
    plat_show_mouse(false);
    // Keys typed before the field opened must not end up in the text.
    plat_clear_keybuf();

    auto redraw = [&] {
        rectfill(vscreen, x, y, x + erase_w, y + 8, MEDIUM_COLOR);
        textout_ex(vscreen, font, (text + "_").c_str(), x, y, colour, -1);
    };

    for (;;) {
        // The low byte is the character. Keys without one give 0, which matches no branch below
        // and is ignored.
        int c = plat_readkey() & 0xff;
        if (c == 13)
            break;
        if (c == 8) {
            if (!text.empty())
                text.pop_back();
            redraw();
        } else if (c == 27) {
            plat_show_mouse(true);
            plat_clear_keybuf();
            // Escape and Enter on an empty field both return ""; only this flag tells them apart.
            if (escaped)
                *escaped = true;
            return "";
        } else if (digits_only ? (c >= '0' && c <= '9') : (c >= 32 && c <= 126)) {
            // At the limit further characters are dropped, but Backspace and Enter still work.
            if (static_cast<int>(text.size()) < maxlen)
                text.push_back(static_cast<char>(c));
            redraw();
        }
    }
    plat_show_mouse(true);
    plat_clear_keybuf();
    return text;
}

} // namespace

std::string get_input(int x, int y, int colour, int maxlen)
{
    // The erased area holds maxlen characters and the cursor: for 12, x to x + 103 is 104 pixels,
    // or 13 characters of 8.
    return entry_field(x, y, colour, maxlen, 8 * maxlen + 7, false);
}

std::string get_numstr(int x, int y, int colour, int maxlen)
{
    return entry_field(x, y, colour, maxlen, 9 * maxlen + 5, true);
}

bool get_input_or_esc(int x, int y, int colour, int maxlen, std::string &text)
{
    bool escaped = false;
    std::string typed = entry_field(x, y, colour, maxlen, 8 * maxlen + 7, false, &escaped);
    // On Escape the caller's text keeps its old value; Enter on an empty field returns true and
    // empties it.
    if (escaped)
        return false;
    text = typed;
    return true;
}

// Entry fields end when a key goes down, not when it comes up. Waiting here keeps a keyhit that
// follows from taking the same Enter or Escape as a new press.
void wait_entry_keys_up()
{
    while (plat_key(KEY_ENTER) || plat_key(KEY_ENTER_PAD) || plat_key(KEY_ESC))
        plat_poll();
    plat_clear_keybuf();
}

// --- tile images ---------------------------------------------------------

void draw_tile(int x, int y, const unsigned char *tile, BITMAP *dest)
{
    if (!tile)
        return;
    const int w = tilesize_x, h = tilesize_y;
    // Writing through the line pointers needs a memory bitmap with one byte a pixel; other targets
    // take the putpixel loop below.
    if (is_memory_bitmap(dest) && bitmap_color_depth(dest) == 8) {
        // Straight into the rows, clipped to the bitmap's clip rectangle.
        int i0 = dest->cl - x > 0 ? dest->cl - x : 0;
        // cr and cb lie one past the last drawable column and row. With cr 320, x 310 and w 16, i1
        // is 10; a tile wholly outside leaves an empty loop.
        int i1 = dest->cr - x < w ? dest->cr - x : w;
        int j0 = dest->ct - y > 0 ? dest->ct - y : 0;
        int j1 = dest->cb - y < h ? dest->cb - y : h;
        for (int i = i0; i < i1; i++) {
            // Tiles are stored column by column: pixel (i, j) is at i * h + j, so a whole column
            // is contiguous.
            const unsigned char *col = tile + i * h;
            for (int j = j0; j < j1; j++)
                dest->line[y + j][x + i] = col[j];
        }
        return;
    }
    // putpixel does its own clipping. The tile's bytes are passed as they are, with no conversion
    // to the target's colour depth.
    for (int i = 0; i < w; i++)
        for (int j = 0; j < h; j++)
            putpixel(dest, x + i, y + j, tile[i * h + j]);
}

// The caller owns the bitmap and frees it with destroy_bitmap; null comes back when it can't be
// created.
BITMAP *tile2bitmap(const unsigned char *tile)
{
    BITMAP *bmp = create_bitmap_ex(8, tilesize_x, tilesize_y);
    if (bmp)
        draw_tile(0, 0, tile, bmp);
    return bmp;
}

TILE bitmap2tile(BITMAP *bmp)
{
    TILE t = new_tile();
    if (!t)
        return nullptr;
    // The reverse of draw_tile, with the same column order. getpixel gives -1 outside the bitmap,
    // so where bmp is smaller than a tile the rest becomes 255.
    for (int x = 0; x < tilesize_x; x++)
        for (int y = 0; y < tilesize_y; y++)
            t[x * tilesize_y + y] = static_cast<unsigned char>(getpixel(bmp, x, y));
    return t;
}
