// frm7: the cell attribute editor. Owns its widgets and the saved area under it;
// writes every change into mapinfo[xchosen][ychosen] at once. Called by the map
// screen (frm1_cmd_attributes in frm1_later.cpp).
//
// Sections: layout (frm7_init) | drawing | entries | loop
#include "screens/frm7.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "model/history.h"
#include "model/state.h"
#include "platform/platform.h"
#include "screens/current_panel.h"
#include "screens/help.h"

int current_flag = 1;
Widget frm7_obj1, frm7_obj2, frm7_obj3;
SavedArea frm7_bg;
char frm7_string[16];

namespace
{

const int WIN_X1 = 160, WIN_Y1 = 140, WIN_X2 = 460, WIN_Y2 = 220;
const int BG_W = 320, BG_H = 205;
const int VALUE_X = 255, VALUE_Y = 185, VALUE_DIGITS = 5, VALUE_MAX = 32767;
const int STRING_X = 255, STRING_Y = 205;
const char NO_STRING[] = "(null)";

MapCell &cell()
{
    return mapinfo[xchosen][ychosen];
}

// The cell's string as a caption: at most 12 characters, whatever the bytes
// after them (a map file gives 12 bytes with no terminator when they are full).
void caption_from_cell()
{
    size_t n = strnlen(cell().string, STRING_MAX);
    std::memcpy(frm7_string, cell().string, n);
    std::memset(frm7_string + n, 0, sizeof frm7_string - n);
}

// Flag n (1..26): the top-left of its letter.
int flag_x(int n)
{
    return 280 + 12 * ((n - 1) % 13);
}
int flag_y(int n)
{
    return n <= 13 ? 150 : 165;
}

} // namespace

// --- layout ----------------------------------------------------------------

void frm7_init()
{
    caption_from_cell();
    frm7_obj1 = {165, 145, 205, 160, "Done"};
    frm7_obj2 = {250, 200, 365, 215, frm7_string};
    frm7_obj3 = {250, 180, 312, 195, ""};
    set_screen_range(WIN_X1, WIN_Y1, WIN_X2, WIN_Y2);
    plat_position_mouse(270, 170);
}

// --- drawing ---------------------------------------------------------------

void frm7_draw()
{
    plat_show_mouse(false);
    frm7_bg.save(WIN_X1, WIN_Y1, BG_W, BG_H);
    plat_show_mouse(true);
    drawbox_up(WIN_X1, WIN_Y1, WIN_X2, WIN_Y2, "");
    drawbox_up(frm7_obj1);
    drawbox_up(frm7_obj3);
    drawbox_up(frm7_obj2);
    frm7_redraw();
}

void frm7_redraw()
{
    plat_vsync();
    plat_show_mouse(false);
    char label[16];
    std::snprintf(label, sizeof label, "Value #%d:", current_flag);
    rectfill(vscreen, 170, 185, 248, 200, MEDIUM_COLOR);
    textout_ex(vscreen, font, label, 170, 185, BLACK_COLOR, -1);
    textout_ex(vscreen, font, "Flags:", 220, 150, BLACK_COLOR, -1);
    textout_ex(vscreen, font, "String:", 186, 205, BLACK_COLOR, -1);

    // The first row's fills reach into the second row, so the rows go in order.
    for (int n = 1; n <= NUM_FLAGS; n++) {
        int x = flag_x(n), y = flag_y(n);
        rectfill(vscreen, x - 2, y - 2, x + 10, n <= 13 ? 170 : 175, MEDIUM_COLOR);
        char letter[2] = {cell().flag[n - 1], 0};
        if (letter[0] == 0)
            letter[0] = ' '; // a zero byte from a file: nothing to print
        textout_ex(vscreen, font, letter, x, y, n == current_flag ? LIGHT_COLOR : BLACK_COLOR, -1);
    }

    char value[16];
    std::snprintf(value, sizeof value, "%d", static_cast<int>(cell().value[current_flag - 1]));
    rectfill(vscreen, 255, 183, 307, 192, MEDIUM_COLOR);
    textout_ex(vscreen, font, value, VALUE_X, VALUE_Y, BLACK_COLOR, -1);
    plat_show_mouse(true);
}

void frm7_drawcurrent()
{
    current_panel_refresh();
}

void frm7_close()
{
    plat_show_mouse(false);
    frm7_bg.restore();
    plat_show_mouse(true);
}

char frm7_togglecase(char c)
{
    unsigned char u = static_cast<unsigned char>(c);
    if (u >= 'a' && u <= 'z')
        return static_cast<char>(u - 'a' + 'A');
    if (u >= 'A' && u <= 'Z')
        return static_cast<char>(u - 'A' + 'a');
    return c;
}

// --- entries ---------------------------------------------------------------

namespace
{

// Digits only, so the text is a number of at most 5 digits; nothing typed (or
// Esc) keeps the value.
void value_entry()
{
    drawbox_down(frm7_obj3);
    std::string text = get_numstr(VALUE_X, VALUE_Y, BLACK_COLOR, VALUE_DIGITS);
    wait_entry_keys_up();
    if (!text.empty()) {
        long v = std::strtol(text.c_str(), nullptr, 10);
        cell().value[current_flag - 1] = static_cast<int32_t>(v > VALUE_MAX ? VALUE_MAX : v);
    }
    drawbox_up(frm7_obj3);
    frm7_redraw();
}

// Esc keeps the string; Enter with nothing typed empties it, which the cell
// holds as "(null)".
void string_entry()
{
    drawbox_down(frm7_obj2.x1, frm7_obj2.y1, frm7_obj2.x2, frm7_obj2.y2, "");
    std::string text;
    bool entered = get_input_or_esc(STRING_X, STRING_Y, BLACK_COLOR, STRING_MAX, text);
    wait_entry_keys_up();
    if (entered) {
        if (text.empty())
            text = NO_STRING;
        std::memset(cell().string, 0, sizeof cell().string);
        std::memcpy(cell().string, text.data(), text.size());
        caption_from_cell();
    }
    drawbox_up(frm7_obj2);
    frm7_redraw();
}

bool pressed(int keycode)
{
    return keyhit(0, 0, 0, 0, keycode, "") != 0;
}

// A left click on a flag's letter selects it and toggles it, once per press.
void flag_clicks()
{
    if (!(plat_mouse_b() & 1))
        return;
    int mx = plat_mouse_x(), my = plat_mouse_y();
    for (int n = 1; n <= NUM_FLAGS; n++) {
        int x = flag_x(n), y = flag_y(n);
        if (mx < x - 2 || mx > x + 9 || my < y - 2 || my > y + 9)
            continue;
        current_flag = n;
        char &f = cell().flag[n - 1];
        f = frm7_togglecase(f);
        frm7_redraw();
        while (plat_mouse_b() & 1)
            plat_poll();
        return;
    }
}

} // namespace

// --- loop ------------------------------------------------------------------

bool frm7_pass()
{
    if (clicked(frm7_obj1) || keyhit(frm7_obj1, KEY_ENTER) || keyhit(frm7_obj1, KEY_ESC))
        return true;
    if (clicked(frm7_obj3))
        value_entry();
    if (clicked(frm7_obj2))
        string_entry();
    flag_clicks();
    if (pressed(KEY_UP)) {
        if (current_flag > 13)
            current_flag -= 13;
        frm7_redraw();
    }
    if (pressed(KEY_DOWN)) {
        if (current_flag <= 13)
            current_flag += 13;
        frm7_redraw();
    }
    if (pressed(KEY_LEFT)) {
        current_flag = current_flag == 1 ? NUM_FLAGS : current_flag - 1;
        frm7_redraw();
    }
    if (pressed(KEY_RIGHT)) {
        current_flag = current_flag == NUM_FLAGS ? 1 : current_flag + 1;
        frm7_redraw();
    }
    if (pressed(KEY_SPACE)) {
        char &f = cell().flag[current_flag - 1];
        f = frm7_togglecase(f);
        frm7_redraw();
    }
    if (pressed(KEY_MINUS_PAD)) {
        if (curtile > 1)
            curtile--;
        frm7_drawcurrent();
    }
    if (pressed(KEY_PLUS_PAD)) {
        if (curtile < numtiles)
            curtile++;
        frm7_drawcurrent();
    }
    if (pressed(KEY_F1)) {
        frm7_help();
        plat_set_context("cell attribute editor");
        frm7_init();
    }
    return false;
}

void frm7_handle()
{
    plat_set_context("cell attribute editor");
    current_flag = 1;
    history_begin_cells(xchosen, ychosen, xchosen, ychosen); // the visit is one step
    frm7_init();
    frm7_draw();
    for (;;) {
        plat_poll();
        if (frm7_pass())
            break;
    }
    frm7_close();
    history_commit();
}
