// frm6: the size settings dialog. Owns its widgets, its saved screen area and
// the sizes it edits, and converts the tile set when the tile size changes.
// Called by the map screen's V key and Misc menu (frm1_cmd_sizes).
//
// Sections: layout | drawing | the four sizes | the choice | the loop |
//           closing | tile conversion
#include "screens/frm6.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "model/history.h"
#include "model/sampler.h"
#include "model/state.h"
#include "platform/platform.h"
#include "screens/frm1.h"
#include "screens/help.h"

Widget frm6_wndw, frm6_obj1, frm6_obj2, frm6_obj3, frm6_obj4, frm6_obj5, frm6_obj6, frm6_obj7,
    frm6_obj8, frm6_obj9, frm6_objA, frm6_objB, frm6_objC, frm6_objD, frm6_objE, frm6_objF;
SavedArea frm6_bg;

int frm6_tilesize_x = 0, frm6_tilesize_y = 0, frm6_mapsize_x = 0, frm6_mapsize_y = 0;

namespace
{

// The sizes when the dialog opened.
int tilesize_xold = 0, tilesize_yold = 0, mapsize_xold = 0, mapsize_yold = 0;

// --- layout ----------------------------------------------------------------

const int WIN_X1 = 145, WIN_Y1 = 50, WIN_X2 = 350, WIN_Y2 = 180;
// The saved area: wider than the window, and the 5 rows below it.
const int BG_W = 350, BG_H = 135;
const int NUMBER_X = 285;

const int TILE_SCALE = 2, TILE_CROP = 1; // tileaffect

// One size of the dialog: its three controls, the value it edits, its bounds,
// the digits its field takes and the row its number is printed on.
struct SizeRow {
    Widget *minus, *field, *plus;
    int *value;
    int lo, hi, digits, y;
};

const SizeRow ROWS[] = {
    {&frm6_obj1, &frm6_obj2, &frm6_obj3, &frm6_tilesize_x, TILE_MIN, TILE_MAX, 2, 59},
    {&frm6_obj4, &frm6_obj5, &frm6_obj6, &frm6_tilesize_y, TILE_MIN, TILE_MAX, 2, 84},
    {&frm6_obj7, &frm6_obj8, &frm6_obj9, &frm6_mapsize_x, MAP_MIN, MAP_MAX, 3, 109},
    {&frm6_objA, &frm6_objB, &frm6_objC, &frm6_mapsize_y, MAP_MIN, MAP_MAX, 3, 134},
};

struct Label {
    const char *text;
    int x, y;
};

const Label LABELS[] = {
    {"Tile X Size:", 150, 59},  {"Tile Y Size:", 150, 84},  {" Map X Size:", 150, 109},
    {" Map Y Size:", 150, 134}, {"     Resize:", 180, 152}, {"Crop/Extend:", 180, 167},
};

bool inside(const Widget &w, int x, int y)
{
    return x >= w.x1 && x <= w.x2 && y >= w.y1 && y <= w.y2;
}

void window_range()
{
    set_screen_range(WIN_X1, WIN_Y1, WIN_X2, WIN_Y2);
}

// --- drawing ---------------------------------------------------------------

void print_number(const SizeRow &r)
{
    char text[8];
    std::snprintf(text, sizeof text, "%d", *r.value);
    plat_show_mouse(false);
    textout_ex(vscreen, font, text, NUMBER_X, r.y, BLACK_COLOR, -1);
    plat_show_mouse(true);
}

// The field raised and empty, then its number.
void show_field(const SizeRow &r)
{
    drawbox_up(r.field->x1, r.field->y1, r.field->x2, r.field->y2, "");
    print_number(r);
}

void choice_captions()
{
    frm6_objD.caption = tileaffect == TILE_SCALE ? "x" : "";
    frm6_objE.caption = tileaffect == TILE_CROP ? "x" : "";
}

// Both choice boxes sunken, the chosen one (TILE_SCALE or TILE_CROP) with "x".
void show_choice(int which)
{
    drawbox_down(frm6_objD.x1, frm6_objD.y1, frm6_objD.x2, frm6_objD.y2,
                 which == TILE_SCALE ? "x" : "");
    drawbox_down(frm6_objE.x1, frm6_objE.y1, frm6_objE.x2, frm6_objE.y2,
                 which == TILE_CROP ? "x" : "");
}

// --- the four sizes --------------------------------------------------------

void step(const SizeRow &r, int delta)
{
    int v = *r.value + delta;
    if (v >= r.lo && v <= r.hi)
        *r.value = v;
}

// The right button held on "-" or "+": a step at once, then one per frame
// until the button is up.
void hold_step(const SizeRow &r, const Widget &button, int delta)
{
    plat_set_mouse_range(button.x1, button.y1, button.x2, button.y2);
    bool held;
    do {
        step(r, delta);
        held = (plat_mouse_b() & 2) != 0;
        plat_vsync();
        drawbox_up(r.field->x1, r.field->y1, r.field->x2, r.field->y2, "");
        drawbox_down(button);
        print_number(r);
    } while (held);
    drawbox_up(button);
    window_range();
}

// A number typed into the field: empty (Esc, or Enter alone) keeps the size;
// otherwise it is clamped to the bounds.
void type_number(const SizeRow &r)
{
    drawbox_down(r.field->x1, r.field->y1, r.field->x2, r.field->y2, "");
    std::string digits = get_numstr(NUMBER_X, r.y, BLACK_COLOR, r.digits);
    wait_entry_keys_up();
    if (!digits.empty()) {
        int v = std::atoi(digits.c_str()); // at most 3 digits
        if (v > r.hi)
            v = r.hi;
        if (v < r.lo)
            v = r.lo;
        *r.value = v;
    }
    show_field(r);
}

void size_row(const SizeRow &r, int mx, int my, int mb)
{
    if (clicked(*r.minus)) {
        step(r, -1);
        show_field(r);
    }
    if (inside(*r.minus, mx, my) && (mb & 2))
        hold_step(r, *r.minus, -1);
    if (clicked(*r.field))
        type_number(r);
    if (clicked(*r.plus)) {
        step(r, +1);
        show_field(r);
    }
    if (inside(*r.plus, mx, my) && (mb & 2))
        hold_step(r, *r.plus, +1);
}

// --- the choice ------------------------------------------------------------

// The left button down on a choice box: shown chosen while held, taken on release.
void press_choice(const Widget &box, int which)
{
    plat_set_mouse_range(box.x1, box.y1, box.x2, box.y2);
    while (plat_mouse_b() & 1) {
        plat_vsync();
        show_choice(which);
    }
    show_choice(which); // a press shorter than a frame shows it all the same
    window_range();
    tileaffect = which;
    choice_captions();
}

// Up or Down: the choice at once; the key is then waited out, so it does not
// reach the map screen as a cursor key.
void key_choice(int keycode, int which)
{
    show_choice(which);
    tileaffect = which;
    choice_captions();
    while (plat_key(keycode))
        plat_poll();
}

// --- closing ---------------------------------------------------------------

bool selected_in_view()
{
    return xchosen >= frm1_firstcol() && xchosen <= frm1_lastcol() && ychosen >= frm1_firstrow() &&
           ychosen <= frm1_lastrow();
}

// The view back at the first column and row, the top-left cell selected, no
// block: the block's top-left corner is always the selected cell.
void reset_view()
{
    curmap_x = curmap_y = 1;
    xchosen = ychosen = 0;
    highlight = 0;
}

// --- tile conversion -------------------------------------------------------

// The new images while a conversion runs; none of them is in the set until
// every one exists.
TILE fresh[MAX_TILES + 1];

typedef void (*ConvertOne)(const unsigned char *src, int ow, int oh, unsigned char *dst, int nw,
                           int nh);

void crop_one(const unsigned char *src, int ow, int oh, unsigned char *dst, int nw, int nh)
{
    std::memset(dst, BLACK_COLOR, static_cast<size_t>(nw) * nh);
    const int w = ow < nw ? ow : nw, h = oh < nh ? oh : nh;
    for (int x = 0; x < w; x++)
        std::memcpy(dst + static_cast<size_t>(x) * nh, src + static_cast<size_t>(x) * oh,
                    static_cast<size_t>(h));
}

int convert_set(int ow, int oh, int nw, int nh, ConvertOne one)
{
    const size_t bytes = static_cast<size_t>(nw) * nh;
    for (int i = 1; i <= numtiles; i++) {
        fresh[i] = new (std::nothrow) unsigned char[bytes];
        if (!fresh[i]) {
            for (int j = 1; j < i; j++) {
                free_tile(fresh[j]);
                fresh[j] = nullptr;
            }
            return -1;
        }
    }
    for (int i = 1; i <= numtiles; i++) {
        if (tile_array[i])
            one(tile_array[i], ow, oh, fresh[i], nw, nh);
        else
            std::memset(fresh[i], 0, bytes);
        free_tile(tile_array[i]);
        tile_array[i] = fresh[i];
        fresh[i] = nullptr;
    }
    tilesize_x = nw;
    tilesize_y = nh;
    return 0;
}

} // namespace

int frm6_resize(int old_w, int old_h, int new_w, int new_h)
{
    return convert_set(old_w, old_h, new_w, new_h, sample_tile);
}

int frm6_cropextend(int old_w, int old_h, int new_w, int new_h)
{
    return convert_set(old_w, old_h, new_w, new_h, crop_one);
}

void frm6_init()
{
    frm6_wndw = {WIN_X1, WIN_Y1, WIN_X2, WIN_Y2, ""};
    frm6_obj1 = {260, 55, 275, 70, "-"};
    frm6_obj2 = {280, 55, 325, 70, ""};
    frm6_obj3 = {330, 55, 345, 70, "+"};
    frm6_obj4 = {260, 80, 275, 95, "-"};
    frm6_obj5 = {280, 80, 325, 95, ""};
    frm6_obj6 = {330, 80, 345, 95, "+"};
    frm6_obj7 = {260, 105, 275, 120, "-"};
    frm6_obj8 = {280, 105, 325, 120, ""};
    frm6_obj9 = {330, 105, 345, 120, "+"};
    frm6_objA = {260, 130, 275, 145, "-"};
    frm6_objB = {280, 130, 325, 145, ""};
    frm6_objC = {330, 130, 345, 145, "+"};
    frm6_objD = {280, 150, 291, 161, ""};
    frm6_objE = {280, 165, 291, 176, ""};
    frm6_objF = {305, 160, 345, 175, "Done"};
    choice_captions();
    window_range();
    plat_position_mouse(220, 115);
}

void frm6_draw()
{
    plat_show_mouse(false);
    frm6_bg.save(WIN_X1, WIN_Y1, BG_W, BG_H);
    plat_show_mouse(true);

    drawbox_up(frm6_wndw);
    for (const SizeRow &r : ROWS) {
        drawbox_up(*r.minus);
        drawbox_up(*r.field);
        drawbox_up(*r.plus);
    }
    drawbox_down(frm6_objD);
    drawbox_down(frm6_objE);
    drawbox_up(frm6_objF);
    plat_show_mouse(false);
    for (const Label &l : LABELS)
        textout_ex(vscreen, font, l.text, l.x, l.y, BLACK_COLOR, -1);
    plat_show_mouse(true);
    for (const SizeRow &r : ROWS)
        print_number(r);
}

void frm6_close()
{
    plat_show_mouse(false);
    frm6_bg.restore();
    plat_show_mouse(true);
}

int frm6_pass()
{
    int mx = plat_mouse_x(), my = plat_mouse_y(), mb = plat_mouse_b();
    for (const SizeRow &r : ROWS)
        size_row(r, mx, my, mb);

    if (inside(frm6_objD, mx, my) && (mb & 1))
        press_choice(frm6_objD, TILE_SCALE);
    if (plat_key(KEY_UP))
        key_choice(KEY_UP, TILE_SCALE);
    if (inside(frm6_objE, mx, my) && (mb & 1))
        press_choice(frm6_objE, TILE_CROP);
    if (plat_key(KEY_DOWN))
        key_choice(KEY_DOWN, TILE_CROP);

    if (keyhit(0, 0, 0, 0, KEY_F1, "")) {
        frm6_help();
        frm6_init();
    }
    return clicked(frm6_objF) || keyhit(frm6_objF, KEY_ENTER);
}

void frm6_apply()
{
    const bool tile_changed = frm6_tilesize_x != tilesize_xold || frm6_tilesize_y != tilesize_yold;
    const bool map_changed = frm6_mapsize_x != mapsize_xold || frm6_mapsize_y != mapsize_yold;

    bool converted = false;
    if (tile_changed) {
        int result =
            tileaffect == TILE_CROP
                ? frm6_cropextend(tilesize_xold, tilesize_yold, frm6_tilesize_x, frm6_tilesize_y)
                : frm6_resize(tilesize_xold, tilesize_yold, frm6_tilesize_x, frm6_tilesize_y);
        if (result == 0)
            converted = true;
        else
            msg_box("Not Enough Memory!", "Ok", "");
    }
    if (map_changed) {
        mapsize_x = frm6_mapsize_x;
        mapsize_y = frm6_mapsize_y;
        reset_view(); // the block may lie outside the new size
    }
    // A new tile size changes how many cells the view holds: the selected cell
    // must stay one that can be seen.
    if (converted && !selected_in_view())
        reset_view();
}

void frm6_handle()
{
    plat_set_context("size settings");
    tilesize_xold = frm6_tilesize_x = tilesize_x;
    tilesize_yold = frm6_tilesize_y = tilesize_y;
    mapsize_xold = frm6_mapsize_x = mapsize_x;
    mapsize_yold = frm6_mapsize_y = mapsize_y;
    frm6_init();
    frm6_draw();

    for (;;) {
        plat_poll();
        plat_set_context("size settings");
        if (frm6_pass())
            break;
    }
    // The set is copied only for a conversion; the map size is in every step.
    history_begin(frm6_tilesize_x != tilesize_x || frm6_tilesize_y != tilesize_y ? PART_TILES : 0);
    frm6_apply();
    history_commit();
    frm6_close();
}
