// The About panel and the help pages: each opens from where the screens open it,
// closes by a click on "Done", Enter or Esc, and leaves the calling screen's
// pixels, pointer range and key buffer as it found them.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "map_screen_fixture.h"
#include "screens/frm2.h"
#include "screens/frm5.h"
#include "screens/frm7.h"
#include "screens/help.h"

namespace
{

void settle()
{
    script::wait(6);
}
void press(int scancode, int ascii = 0)
{
    script::tap(scancode, ascii);
    settle();
}
void click(int x, int y)
{
    script::click(x, y);
    settle();
}

struct Close {
    const char *what;
    std::function<void()> act;
};
const Close help_closes[] = {{"Done", [] { click(604, 456); }},
                             {"Enter", [] { press(KEY_ENTER, 13); }},
                             {"Esc", [] { press(KEY_ESC, 27); }}};
const Close about_closes[] = {{"Done", [] { click(610, 462); }},
                              {"Enter", [] { press(KEY_ENTER, 13); }},
                              {"Esc", [] { press(KEY_ESC, 27); }}};

using Bitmap = std::unique_ptr<BITMAP, void (*)(BITMAP *)>;

Bitmap copy_screen()
{
    Bitmap b(create_bitmap_ex(8, 640, 480), destroy_bitmap);
    blit(vscreen, b.get(), 0, 0, 0, 0, 640, 480);
    return b;
}

int differing(BITMAP *a, int x1 = 0, int y1 = 0, int x2 = 639, int y2 = 479)
{
    int n = 0;
    for (int y = y1; y <= y2; y++)
        for (int x = x1; x <= x2; x++)
            n += getpixel(vscreen, x, y) != getpixel(a, x, y);
    return n;
}

std::vector<int> range()
{
    int x1, y1, x2, y2;
    script::pointer_range(x1, y1, x2, y2);
    return {x1, y1, x2, y2};
}
std::vector<int> range_globals()
{
    return {mouserange_x1, mouserange_y1, mouserange_x2, mouserange_y2};
}

// A picture no page could leave unchanged by chance, and a caller's small
// pointer range (the file selector's) with the pointer inside it.
class HelpDirect : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        start_editor_in_temp_dir();
        for (int y = 0; y < 480; y++)
            for (int x = 0; x < 640; x++)
                putpixel(vscreen, x, y, (x * 7 + y * 13) & 255);
        set_screen_range(195, 70, 375, 245);
        plat_position_mouse(280, 160);
    }
};

struct EntryPoint {
    const char *name;
    void (*open)();
};
const EntryPoint entry_points[] = {{"frm1", frm1_help}, {"frm2", frm2_help}, {"frm3", frm3_help},
                                   {"frm4", frm4_help}, {"frm5", frm5_help}, {"frm6", frm6_help},
                                   {"frm7", frm7_help}, {"about", about}};

TEST_F(HelpDirect, EveryPageClosesEachWayAndPutsEverythingBack)
{
    for (const EntryPoint &e : entry_points) {
        const Close *closes = e.open == about ? about_closes : help_closes;
        for (int c = 0; c < 3; c++) {
            SCOPED_TRACE(std::string(e.name) + " closed by " + closes[c].what);
            script::reset();
            set_screen_range(195, 70, 375, 245);
            plat_position_mouse(280, 160);
            Bitmap before = copy_screen();
            closes[c].act();
            e.open();
            EXPECT_EQ(differing(before.get()), 0);
            EXPECT_EQ(range(), (std::vector<int>{195, 70, 375, 245}));
            EXPECT_EQ(range_globals(), (std::vector<int>{195, 70, 375, 245}));
            EXPECT_EQ(script::pointer_x(), 280);
            EXPECT_EQ(script::pointer_y(), 160);
            EXPECT_FALSE(plat_keypressed()) << "the closing key stays in the buffer";
        }
    }
}

// An open page is the screen in front under its own name (the monkey checks the
// editing state each time a screen takes the front).
TEST_F(HelpDirect, AnOpenPageTakesTheFront)
{
    for (const EntryPoint &e : entry_points) {
        script::reset();
        plat_set_context("file selector");
        EXPECT_THROW(e.open(), ScriptExhausted) << e.name;
        EXPECT_EQ(script::context(), e.open == about ? "about panel" : "help") << e.name;
    }
}

TEST_F(HelpDirect, AnOpenPageHoldsThePointerAndCoversOnlyItsArea)
{
    Bitmap before = copy_screen();
    try {
        frm5_help();
    } catch (const ScriptExhausted &) {
    }
    EXPECT_EQ(range(), (std::vector<int>{10, 10, 629, 469}));
    EXPECT_EQ(differing(before.get(), 0, 0, 639, 9) + differing(before.get(), 0, 470, 639, 479) +
                  differing(before.get(), 0, 10, 9, 469) +
                  differing(before.get(), 630, 10, 639, 469),
              0);
    EXPECT_GT(differing(before.get(), 10, 10, 629, 469), 0);
}

TEST_F(HelpDirect, AboutCoversTheRightHalfOnly)
{
    Bitmap before = copy_screen();
    try {
        about();
    } catch (const ScriptExhausted &) {
    }
    EXPECT_EQ(range(), (std::vector<int>{320, 5, 634, 474}));
    EXPECT_EQ(differing(before.get(), 0, 0, 319, 479), 0);
    for (int x = 325; x <= 541; x++)
        EXPECT_EQ(getpixel(vscreen, x, 19), BLIGHT_COLOR) << "title rule at x " << x;
}

// A row of text on the open page: the glyphs of s in one colour over the face,
// with its left edge at one of the layout's text columns.
bool shows_row(const char *s)
{
    const int w = 8 * static_cast<int>(std::strlen(s));
    Bitmap glyphs(create_bitmap_ex(8, w, 8), destroy_bitmap);
    clear_to_color(glyphs.get(), 0);
    textout_ex(glyphs.get(), font, s, 0, 0, 1, -1);
    for (int x : {25, 177, 330, 345})
        for (int y = 0; y + 8 <= 480; y++) {
            int ink = -1;
            bool same = x + w <= 640;
            for (int gy = 0; same && gy < 8; gy++)
                for (int gx = 0; same && gx < w; gx++) {
                    int c = getpixel(vscreen, x + gx, y + gy);
                    if (!getpixel(glyphs.get(), gx, gy))
                        same = c == MEDIUM_COLOR;
                    else if (ink < 0)
                        ink = c;
                    else
                        same = c == ink && c != MEDIUM_COLOR;
                }
            if (same)
                return true;
        }
    return false;
}

// What the pages say about the program as it is built.
TEST_F(HelpDirect, PagesTellWhatTheProgramDoes)
{
    const struct {
        void (*open)();
        const char *row;
        bool shown;
    } cases[] = {
        {about, "SDL2, by Sam Lantinga and the", true},
        {about, "keyboard, mouse and timer routines,", false}, // SDL2's, not Allegro's
        {frm2_help, "page 1 / page 2 (in Save mode they are also typed", true},
        {frm3_help, "(or as Load or Save left it)", false}, // Undo takes back an import
        {frm5_help, "or Dest and type its number (up to 99), then Done", true},
        {frm1_help, "(every plane, flags, values and string; asks first)", true},
        {frm1_help, "quit (asks first); so does the window's close button", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.row);
        script::reset();
        try {
            c.open();
        } catch (const ScriptExhausted &) {
        }
        EXPECT_EQ(shows_row(c.row), c.shown); // the page stays up: the script ran out
    }
}

// The map screen's help has two pages: the first holds the keys of its menus
// and key table as they first were and says how to turn to the second (PgDn or
// its button), which holds the keys added since; PgUp or its button turns back.
TEST_F(HelpDirect, TheMapScreensSecondPageHoldsTheLaterKeys)
{
    const char *first_row = "paint the current tile into the cursor cell or block";
    const char *later_row = "undo the last change to the map, tiles or palette";
    const char *fill_row = "fill: the cells joined to the cursor cell (up, down,";
    const struct {
        const char *what;
        std::function<void()> act;
        bool second;
    } cases[] = {
        {"nothing", [] {}, false},
        {"PgDn", [] { press(KEY_PGDN); }, true},
        {"PgDn, PgUp",
         [] {
             press(KEY_PGDN);
             press(KEY_PGUP);
         },
         false},
        {"PgUp on the first page", [] { press(KEY_PGUP); }, false},
        {"the Page 2 button", [] { click(544, 456); }, true},
        {"Page 2, then Page 1",
         [] {
             click(544, 456);
             click(544, 456);
         },
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        script::reset();
        c.act();
        try {
            frm1_help();
        } catch (const ScriptExhausted &) {
        }
        EXPECT_EQ(shows_row(first_row), !c.second);
        EXPECT_EQ(shows_row("PgDn or Page 2: more keys.  Enter or Esc: back"), !c.second);
        EXPECT_EQ(shows_row(later_row), c.second);
        EXPECT_EQ(shows_row(fill_row), c.second);
        EXPECT_EQ(shows_row("PgUp or Page 1: the first page.  Enter or Esc: back"), c.second);
    }

    // Turned and closed: everything is put back.
    script::reset();
    set_screen_range(195, 70, 375, 245);
    plat_position_mouse(280, 160);
    Bitmap before = copy_screen();
    press(KEY_PGDN);
    press(KEY_ESC, 27);
    frm1_help();
    EXPECT_EQ(differing(before.get()), 0);
    EXPECT_EQ(range(), (std::vector<int>{195, 70, 375, 245}));
}

// --- from the screens --------------------------------------------------------

class HelpFromMapScreen : public MapScreenTest
{
  protected:
    void SetUp() override
    {
        MapScreenTest::SetUp();
        frm1_redraw(); // the fixture drew before it put the selection on (0, 0)
        script::wait(1);
    }
};

struct Opening {
    const char *what;
    std::function<void()> open;
    int close; // index into the closing ways
};

class AboutFromMapScreen : public HelpFromMapScreen, public ::testing::WithParamInterface<Opening>
{
};

TEST_P(AboutFromMapScreen, ClosesAndTheMapScreenIsBack)
{
    Bitmap before = copy_screen();
    GetParam().open();
    about_closes[GetParam().close].act();
    run();
    EXPECT_EQ(differing(before.get()), 0);
    EXPECT_EQ(range(), (std::vector<int>{0, 0, 639, 479}));
    EXPECT_EQ(range_globals(), (std::vector<int>{0, 0, 639, 479}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AboutFromMapScreen,
    ::testing::Values(Opening{"the / key, Done", [] { press(KEY_SLASH, '/'); }, 0},
                      Opening{"the title bar, Enter", [] { click(320, 10); }, 1},
                      Opening{"Help menu item 2, Esc",
                              [] {
                                  press(KEY_H);
                                  press(KEY_DOWN);
                                  press(KEY_ENTER, 13);
                              },
                              2}),
    [](const ::testing::TestParamInfo<Opening> &i) { return "case" + std::to_string(i.index); });

class HelpPageFromMapScreen : public HelpFromMapScreen,
                              public ::testing::WithParamInterface<Opening>
{
};

TEST_P(HelpPageFromMapScreen, ClosesAndTheMapScreenIsBack)
{
    Bitmap before = copy_screen();
    GetParam().open();
    help_closes[GetParam().close].act();
    press(KEY_SPACE); // the map screen runs on: paints the selected cell
    run();
    EXPECT_EQ(mapinfo[0][0].plane[0], 1);
    EXPECT_EQ(range(), (std::vector<int>{0, 0, 639, 479}));
    EXPECT_EQ(differing(before.get(), 0, 0, 639, 19), 0) << "title bar";
}

INSTANTIATE_TEST_SUITE_P(Cases, HelpPageFromMapScreen,
                         ::testing::Values(Opening{"F1, Done", [] { press(KEY_F1); }, 0},
                                           Opening{"F1, Esc", [] { press(KEY_F1); }, 2},
                                           Opening{"Help menu item 1, Enter",
                                                   [] {
                                                       press(KEY_H);
                                                       press(KEY_ENTER, 13);
                                                   },
                                                   1}),
                         [](const ::testing::TestParamInfo<Opening> &i) {
                             return "case" + std::to_string(i.index);
                         });

// The cell attribute editor is not repainted after its help.
TEST_F(HelpFromMapScreen, CellEditorHelpLeavesTheEditorAsItWas)
{
    press(KEY_A);
    press(KEY_RIGHT); // flag 2, so the page must not put the editor back to its start
    run();
    ASSERT_NE(frm7_bg, nullptr);
    Bitmap before = copy_screen();

    script::reset();
    press(KEY_F1);
    press(KEY_ESC, 27);
    try {
        while (!frm7_pass())
            plat_poll();
    } catch (const ScriptExhausted &) {
    }
    EXPECT_EQ(frm7_bg != nullptr, true) << "the Esc that closed the page closed the editor";
    EXPECT_EQ(script::context(), "cell attribute editor"); // in front again
    EXPECT_EQ(differing(before.get()), 0);
    EXPECT_EQ(range(), (std::vector<int>{160, 140, 460, 220}));
    EXPECT_EQ(current_flag, 2);
    frm7_close();
}

// The tile image editor and the tile set browser, opened by their keys: a page
// opened and closed over them leaves their picture and pointer range as the
// screen had them before the page.
struct ScreenCase {
    const char *what;
    int key;
    std::vector<int> range;
    void (*cleanup)(); // after a script ran out with the screen open
};

class HelpOverScreen : public HelpFromMapScreen, public ::testing::WithParamInterface<ScreenCase>
{
};

TEST_P(HelpOverScreen, LeavesTheScreenAsItWas)
{
    const ScreenCase &c = GetParam();
    press(c.key);
    run();
    ASSERT_EQ(range(), c.range) << "the screen did not open";
    Bitmap before = copy_screen();
    c.cleanup();
    current_open = -1;
    frm1_redraw();

    script::reset();
    script::wait(1);
    press(c.key);
    press(KEY_F1);
    press(KEY_ESC, 27);
    run();
    EXPECT_EQ(differing(before.get()), 0);
    EXPECT_EQ(range(), c.range);
    EXPECT_EQ(range_globals(), c.range);
    c.cleanup();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HelpOverScreen,
    ::testing::Values(ScreenCase{"tile image editor", KEY_E, {125, 45, 526, 375}, [] {}},
                      ScreenCase{"tile set browser", KEY_I, {80, 204, 560, 276}, frm5_close}),
    [](const ::testing::TestParamInfo<ScreenCase> &i) { return "case" + std::to_string(i.index); });

// The palette editor is not repainted after its help either.
TEST_F(HelpFromMapScreen, PaletteEditorHelpLeavesTheEditorAsItWas)
{
    auto passes = [] {
        try {
            for (;;) {
                plat_poll();
                frm2_pass();
            }
        } catch (const ScriptExhausted &) {
        }
    };
    script::wait(4);
    frm2_open();
    frm2_init();
    frm2_draw();
    passes();
    Bitmap before = copy_screen();
    press(KEY_F1);
    click(604, 456); // "Done" of the page, far outside the editor's pointer range
    passes();
    EXPECT_NE(frm2_bg, nullptr);
    EXPECT_EQ(differing(before.get()), 0);
    EXPECT_EQ(range(), (std::vector<int>{195, 70, 475, 280}));
    frm2_close();
}

} // namespace
