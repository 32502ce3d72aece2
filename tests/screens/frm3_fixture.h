// The tile image editor over the map screen, with a tile set of a chosen size
// whose pixels each test can predict, and the script pieces a person's use of
// the editor is made of.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "map_screen_fixture.h"
#include "model/state.h"
#include "platform/platform.h"
#include "screens/frm1.h"
#include "screens/frm3.h"
#include "scripted_platform.h"
#include "test_support.h"
#include "ui/func.h"

class TileEditorTest : public MapScreenTest
{
  protected:
    // The value every tile starts with at (x, y): index 0 included, and tile
    // numbers told apart.
    static unsigned char pattern(int tile, int x, int y)
    {
        return static_cast<unsigned char>((tile * 41 + x * 7 + y * 3) % 256);
    }

    // n tiles of tx x ty, each filled with its pattern; the map screen repainted.
    static void make_tiles(int tx, int ty, int n, int current = 1)
    {
        make_tile_set(n, tx, ty, pattern, current);
        frm1_redraw();
    }

    static std::vector<unsigned char> tile_bytes(int t)
    {
        return std::vector<unsigned char>(tile_array[t], tile_array[t] + tilesize_x * tilesize_y);
    }
    static std::vector<unsigned char> pattern_bytes(int t)
    {
        std::vector<unsigned char> v;
        for (int x = 0; x < tilesize_x; x++)
            for (int y = 0; y < tilesize_y; y++)
                v.push_back(pattern(t, x, y));
        return v;
    }
    static unsigned char pixel(int t, int x, int y) { return tile_array[t][x * tilesize_y + y]; }

    // The editor until "Done": true when it returned, false when the script ran
    // out first (the screen then shows the moment it ran out).
    static bool run_editor()
    {
        try {
            frm3_handle();
            return true;
        } catch (const ScriptExhausted &) {
            return false;
        }
    }

    // The top-left screen pixel of grid cell (x, y).
    static int cell_x(int x) { return 130 + x * (320 / tilesize_x); }
    static int cell_y(int y) { return 50 + y * (320 / tilesize_y); }

    static void key(int scancode, int ascii = 0)
    {
        script::tap(scancode, ascii);
        script::wait(2);
    }
    static void click(int x, int y, int buttons = 1)
    {
        script::move(x, y);
        script::press(buttons);
        script::release(buttons);
        script::wait(2);
    }
    static void done() { script::tap(KEY_ENTER, 13); }
    static void answer_yes() { script::tap(KEY_ENTER, 13); }
    static void answer_no() { script::tap(KEY_ESC, 27); }

    static int screen(int x, int y) { return getpixel(vscreen, x, y); }

    // True when the screen shows the text at (x, y) in ink over paper, pixel for pixel.
    static bool shows_text(int x0, int y0, const char *text, int ink, int paper)
    {
        int m = static_cast<int>(std::strlen(text));
        BITMAP *want = create_bitmap_ex(8, 8 * m, 8);
        clear_to_color(want, 1);
        textout_ex(want, font, text, 0, 0, 0, -1);
        bool same = true;
        for (int y = 0; y < 8 && same; y++)
            for (int x = 0; x < 8 * m && same; x++)
                same = screen(x0 + x, y0 + y) == (getpixel(want, x, y) == 0 ? ink : paper);
        destroy_bitmap(want);
        return same;
    }

    // True when the message box shows exactly this text, in a box as wide as it asks.
    static bool shows_message(const char *text)
    {
        int m = static_cast<int>(std::strlen(text));
        int left = 320 - 4 * (m + 4);
        return shows_text(320 - 4 * m, 250, text, BLACK_COLOR, MEDIUM_COLOR) &&
               screen(left, 270) == BLACK_COLOR && screen(left + 1, 270) == LIGHT_COLOR;
    }

    // A copy of the whole virtual screen.
    static std::vector<unsigned char> screen_copy()
    {
        std::vector<unsigned char> v;
        for (int y = 0; y < 480; y++)
            v.insert(v.end(), vscreen->line[y], vscreen->line[y] + 640);
        return v;
    }

    static int differing(const std::vector<unsigned char> &a, const std::vector<unsigned char> &b)
    {
        int n = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); i++)
            n += a[i] != b[i];
        return n;
    }
};
