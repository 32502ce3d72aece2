// frm1: the menu routine that shows the map screen's five lists (the four
// pull-down menus and the cell pop-up), and what each list's items run.
// Called by the main loop (frm1.cpp) and the view cells (frm1_edit.cpp).
#include <algorithm>
#include <cstring>
#include <memory>

#include "model/state.h"
#include "platform/platform.h"
#include "screens/frm1.h"

int frm1_menu(const char **list, int x, int y, int count)
{
    int longest = 1;
    for (int i = 0; i < count; i++)
        longest = std::max(longest, static_cast<int>(std::strlen(list[i])));
    const int x2 = x + 8 * (longest + 1) + 10;
    const int y2 = y + 14 * count + 5;

    // The saved area reaches 5 pixels past the panel; blit clips it at the
    // screen's edges on the way in and out alike.
    plat_show_mouse(false);
    std::unique_ptr<BITMAP, void (*)(BITMAP *)> saved(create_bitmap_ex(8, x2 - x + 5, y2 - y + 5),
                                                      destroy_bitmap);
    if (saved)
        blit(vscreen, saved.get(), x, y, 0, 0, saved->w, saved->h);
    plat_show_mouse(true);

    plat_set_mouse_range(x, y, x2, y2);
    plat_position_mouse(x + 8, y + 8);

    drawbox_up(x, y, x2, y2, "");
    plat_show_mouse(false);
    for (int i = 0; i < count; i++)
        textout_ex(vscreen, font, list[i], x + 5, y + 14 * i + 5, BLACK_COLOR, -1);
    plat_show_mouse(true);

    int chosen = 0;
    bool cancelled = false;
    for (;;) {
        int px = plat_mouse_x(), py = plat_mouse_y(), b = plat_mouse_b();
        plat_vsync();
        plat_show_mouse(false);
        for (int i = 0; i < count; i++) {
            int t = y + 14 * i + 5;
            if (py >= t && py <= t + 13) {
                chosen = i;
                textout_ex(vscreen, font, list[i], x + 7, t + 2, DARK_COLOR, -1);
                textout_ex(vscreen, font, list[i], x + 5, t, LIGHT_COLOR, -1);
            } else {
                textout_ex(vscreen, font, list[i], x + 7, t + 2, MEDIUM_COLOR, -1);
                textout_ex(vscreen, font, list[i], x + 5, t, BLACK_COLOR, -1);
            }
        }
        plat_show_mouse(true);

        bool finished = false;
        if ((b & 1) || keyhit(0, 0, 0, 0, KEY_ENTER, "")) {
            int t = y + 14 * chosen + 5;
            plat_show_mouse(false);
            textout_ex(vscreen, font, list[chosen], x + 5, t, MEDIUM_COLOR, -1);
            textout_ex(vscreen, font, list[chosen], x + 7, t + 2, DARK_COLOR, -1);
            textout_ex(vscreen, font, list[chosen], x + 6, t + 1, LIGHT_COLOR, -1);
            plat_show_mouse(true);
            while (plat_mouse_b() & 1)
                plat_poll();
            finished = true;
        }
        // Cancelling wins over a choice made in the same pass.
        if ((b & 2) || keyhit(0, 0, 0, 0, KEY_ESC, "")) {
            while (plat_mouse_b() & 2)
                plat_poll();
            cancelled = finished = true;
        }
        if (finished)
            break;
        if (keyhit(0, 0, 0, 0, KEY_DOWN, "") && py + 14 <= y2)
            plat_position_mouse(px, py + 14);
        if (keyhit(0, 0, 0, 0, KEY_UP, "") && py - 14 >= y)
            plat_position_mouse(px, py - 14);
    }

    plat_show_mouse(false);
    if (saved)
        blit(saved.get(), vscreen, 0, 0, x, y, saved->w, saved->h);
    saved.reset();
    plat_show_mouse(true);
    plat_set_mouse_range(0, 0, 639, 479);
    return cancelled ? 0 : chosen + 1;
}

// --- the five lists -------------------------------------------------------

namespace
{

bool current_shown()
{
    return current_open == -1;
}

bool gap_on()
{
    return grid == 1;
}

const Frm1MenuItem FILE_ITEMS[] = {
    {"New Map     (N)", frm1_cmd_newmap, KEY_N},
    {"Save Map   (F2)", frm1_cmd_savemap, KEY_F2},
    {"Load Map   (F3)", frm1_cmd_loadmap, KEY_F3},
    {"Quit      (ESC)", frm1_quit, KEY_ESC},
};
const Frm1MenuItem TILES_ITEMS[] = {
    {"Edit Image   (E)", frm1_cmd_editimage, KEY_E},
    {"Save Tiles  (F4)", frm1_cmd_savetiles, KEY_F4},
    {"Load Tiles  (F5)", frm1_cmd_loadtiles, KEY_F5},
    {"Choose       (I)", frm1_cmd_browser, KEY_I},
    {"Palette      (P)", frm1_cmd_palette, KEY_P},
};
const Frm1MenuItem MISC_ITEMS[] = {
    {"Current  *  (C)", frm1_togglecurrent, KEY_C, "Current     (C)", current_shown},
    {"Grid     *  (G)", frm1_togglegrid, KEY_G, "Grid        (G)", gap_on},
    {"Variables   (V)", frm1_cmd_sizes, KEY_V},
};
// About's key is the title bar's, tested with the bar's rectangle.
const Frm1MenuItem HELP_ITEMS[] = {
    {"Help  (F1)", frm1_cmd_help, KEY_F1},
    {"About  (?)", frm1_cmd_about, KEY_SLASH},
};
const Frm1MenuItem CELL_ITEMS[] = {
    {"Set To Zero    (Z)", frm1_zero, KEY_Z},
    {"Advanced Edit  (A)", frm1_cmd_attributes, KEY_A},
};

struct Menu {
    const Frm1MenuItem *items;
    int count;
    const char **captions; // the list frm1_menu shows
    int x, y;              // the panel's top-left corner (the cell pop-up's is the pointer's)
};

template <size_t N, size_t M>
constexpr Menu menu_of(const Frm1MenuItem (&items)[N], const char *(&captions)[M], int x, int y)
{
    static_assert(N == M, "one caption per item");
    return {items, static_cast<int>(N), captions, x, y};
}

const Menu MENUS[] = {
    menu_of(FILE_ITEMS, frm1_mnu2, 15, 45),  menu_of(TILES_ITEMS, frm1_mnu3, 60, 45),
    menu_of(MISC_ITEMS, frm1_mnu4, 115, 45), menu_of(HELP_ITEMS, frm1_mnu5, 160, 45),
    menu_of(CELL_ITEMS, frm1_mnu6, 0, 0),
};
enum { FILE_MENU, TILES_MENU, MISC_MENU, HELP_MENU, CELL_MENU };

// Opens the menu at (x, y); the chosen item, or nullptr when cancelled.
const Frm1MenuItem *choose(const Menu &m, int x, int y)
{
    int n = frm1_menu(m.captions, x, y, m.count);
    return n > 0 ? &m.items[n - 1] : nullptr;
}

void run_menu(const Menu &m)
{
    if (const Frm1MenuItem *item = choose(m, m.x, m.y))
        item->run();
}

} // namespace

void frm1_menu_captions()
{
    for (const Menu &m : MENUS)
        for (int i = 0; i < m.count; i++) {
            const Frm1MenuItem &item = m.items[i];
            m.captions[i] = item.on && !item.on() ? item.caption_off : item.caption;
        }
}

void (*frm1_menu_command(int keycode))()
{
    for (const Menu &m : MENUS)
        for (int i = 0; i < m.count; i++)
            if (m.items[i].keycode == keycode)
                return m.items[i].run;
    return nullptr;
}

void frm1_filemenu()
{
    run_menu(MENUS[FILE_MENU]);
}

void frm1_tilesmenu()
{
    run_menu(MENUS[TILES_MENU]);
}

void frm1_miscmenu()
{
    run_menu(MENUS[MISC_MENU]);
}

void frm1_helpmenu()
{
    run_menu(MENUS[HELP_MENU]);
}

void frm1_cellmenu(int px, int py, int mx, int my)
{
    const Frm1MenuItem *item = choose(MENUS[CELL_MENU], px - 5, py - 5);
    if (!item)
        return;
    // The attribute editor puts the pointer back where it finds it: where it
    // was when the right click began.
    if (item->run == frm1_cmd_attributes)
        plat_position_mouse(mx, my);
    item->run();
}
