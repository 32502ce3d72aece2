// The palette editor as a person uses it: picking colours on both pages, the
// sliders' steps and knobs (also for bytes above 63), leaving with and without
// changes, and its file list loading and saving each kind of palette file.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "app/palette.h"
#include "formats/palette_file.h"
#include "map_screen_fixture.h"
#include "model/state.h"
#include "platform/dos.h"
#include "platform/platform.h"
#include "screens/frm1.h"
#include "screens/frm2.h"
#include "scripted_platform.h"
#include "test_support.h"
#include "ui/filelist.h"

namespace fs = std::filesystem;

namespace
{

int px(int x, int y)
{
    return getpixel(vscreen, x, y);
}

std::string cwd()
{
    char buf[4096];
    return getcwd(buf, sizeof buf) ? buf : "";
}

// Where a person clicks.
const int LOAD_X = 330, LOAD_Y = 147, SAVE_X = 330, SAVE_Y = 167, DONE_X = 330, DONE_Y = 187;
const int PARENT_X = 325, PARENT_Y = 122, MINUS_X = 312, MINUS_Y = 102, PLUS_X = 312, PLUS_Y = 207;
const int PAGE1_X = 387, PAGE2_X = 457, PAGE_Y = 267;
int plus_x()
{
    return 337;
}
int minus_x()
{
    return 237;
}
int slider_y(int component) // 0 red, 1 green, 2 blue: the middle of its row
{
    return 227 + 20 * component;
}

void settle()
{
    script::wait(8);
}
void click(int x, int y, int times = 1)
{
    for (int i = 0; i < times; i++) {
        script::click(x, y);
        settle();
    }
}
void click_row(int r)
{
    click(250, 103 + 12 * r);
}
void click_swatch(int column, int row)
{
    click(384 + 11 * column, 84 + 11 * row);
}
void wheel(int notches)
{
    script::wheel(notches);
    settle();
}
void press_key(int scancode, int ascii = 0)
{
    script::tap(scancode, ascii);
    settle();
}

bool same_rgb(const RGB *a, const RGB *b)
{
    for (int i = 0; i < 256; i++)
        if (a[i].r != b[i].r || a[i].g != b[i].g || a[i].b != b[i].b)
            return false;
    return true;
}

std::string file_of(const RGB *pal)
{
    std::vector<uint8_t> b = palette_encode(pal);
    return std::string(b.begin(), b.end());
}

class PaletteEditor : public ::testing::Test
{
  protected:
    std::string dir, ddir;
    PALETTE start;

    void SetUp() override
    {
        dir = start_editor_in_temp_dir();
        ddir = make_temp_dir();
        dos_init_roots("", dir, ddir, "", dir);
        C_DRIVE = -1;
        D_DRIVE = E_DRIVE = 0;
        for (int i = 0; i < 256; i++) {
            global_pal[i].r = static_cast<unsigned char>(i & 63);
            global_pal[i].g = static_cast<unsigned char>((i >> 2) & 63);
            global_pal[i].b = 30;
        }
        prime_palette();
        std::memcpy(start, global_pal, sizeof start);
        plat_set_pallete(global_pal);
        paint_picture();
    }
    // A picture beneath the panel, so that anything drawn outside it shows.
    static void paint_picture()
    {
        for (int y = 0; y < 480; y++)
            for (int x = 0; x < 640; x++)
                putpixel(vscreen, x, y, (x * 7 + y * 3) & 0xff);
    }
    void TearDown() override
    {
        // A test may stop inside the editor; put its state away without asking.
        frm2_bg.drop();
        filelist_name_closed();
        std::error_code ec;
        fs::remove_all(dir, ec);
        fs::remove_all(ddir, ec);
    }

    // Put an editor left open by a case away without asking, the picture back.
    void put_away()
    {
        frm2_bg.drop();
        filelist_name_closed();
        paint_picture();
    }
    // Open the editor as frm2_handle does, without running its loop.
    void open()
    {
        frm2_open();
        frm2_init();
        frm2_draw();
    }
    // Run the script through the editor's passes. Returns true when it stopped
    // in a message box (the box is then on the screen), false when the script
    // was used up between passes or the editor was left.
    bool passes()
    {
        try {
            while (script::steps_left() > 0) {
                if (!SAVE) // as frm2_handle does
                    plat_poll();
                if (frm2_pass())
                    return false;
            }
        } catch (const ScriptExhausted &) {
            return true;
        }
        return false;
    }
    // The whole editor from opening to closing; true when it returned (false:
    // the script ran out, in the keep question for instance).
    bool handle()
    {
        try {
            frm2_handle();
        } catch (const ScriptExhausted &) {
            return false;
        }
        return true;
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (int i = 0; i < numfiles; i++)
            out.push_back(filelist[i].name);
        return out;
    }
    // Nothing outside the panel (195, 70)-(475, 280) differs from the picture.
    bool outside_untouched() const
    {
        for (int y = 0; y < 480; y++)
            for (int x = 0; x < 640; x++) {
                bool in = x >= 195 && x <= 475 && y >= 70 && y <= 280;
                if (!in && px(x, y) != ((x * 7 + y * 3) & 0xff))
                    return false;
            }
        return true;
    }
};

} // namespace

// --- the colour grid and the pages ---------------------------------------

TEST_F(PaletteEditor, SwatchOfColumnTwoRowFiveOnPageTwoIs165)
{
    open();
    click(PAGE2_X, PAGE_Y);
    click_swatch(2, 5);
    passes();
    EXPECT_EQ(CurrentPage, 2);
    EXPECT_EQ(CurrentCol, 165);
    EXPECT_EQ(px(401, 134), BLACK_COLOR);  // its frame marks the selection
    EXPECT_EQ(px(390, 134), MEDIUM_COLOR); // a neighbour's does not
    EXPECT_EQ(px(402, 135), 165);
    EXPECT_EQ(px(360, 95), 165);                         // the preview
    EXPECT_EQ(px(380, 80), 128);                         // page 2 starts with 128
    if (const char *shot = std::getenv("GRIDLOOM_SHOT")) // for a look at the editor
        script::save_screen(shot);
}

TEST_F(PaletteEditor, PageChangesKeepTheRowAndColumn)
{
    struct Step {
        const char *what;
        std::function<void()> act;
        int col, page;
    } steps[] = {
        {"swatch of column 0, row 10", [] { click_swatch(0, 10); }, 10, 1},
        {"page < on page 1 does nothing", [] { click(PAGE1_X, PAGE_Y); }, 10, 1},
        {"KEY_1 on page 1 does nothing", [] { press_key(KEY_1, '1'); }, 10, 1},
        {"page >", [] { click(PAGE2_X, PAGE_Y); }, 138, 2},
        {"page > on page 2 does nothing", [] { click(PAGE2_X, PAGE_Y); }, 138, 2},
        {"page <", [] { click(PAGE1_X, PAGE_Y); }, 10, 1},
        {"KEY_2", [] { press_key(KEY_2, '2'); }, 138, 2},
        {"keypad minus", [] { press_key(KEY_MINUS_PAD, '-'); }, 10, 1},
        {"keypad plus", [] { press_key(KEY_PLUS_PAD, '+'); }, 138, 2},
    };
    open();
    for (const Step &s : steps) {
        s.act();
        passes();
        EXPECT_EQ(CurrentCol, s.col) << s.what;
        EXPECT_EQ(CurrentPage, s.page) << s.what;
    }
}

// --- the sliders -----------------------------------------------------------

struct PalStepCase {
    const char *what;
    int component; // 0 red, 1 green, 2 blue
    int before;
    bool plus;
    int after;
};

class SliderSteps : public PaletteEditor, public ::testing::WithParamInterface<PalStepCase>
{
};

TEST_P(SliderSteps, ChangeTheShownValueWithinTheTrack)
{
    const PalStepCase &c = GetParam();
    unsigned char RGB::*comp[] = {&RGB::r, &RGB::g, &RGB::b};
    global_pal[0].*comp[c.component] = static_cast<unsigned char>(c.before);
    open();
    PALETTE marker;
    std::memset(marker, 0, sizeof marker);
    plat_set_pallete(marker); // shown again only when a value changed
    click(c.plus ? plus_x() : minus_x(), slider_y(c.component));
    passes();
    EXPECT_EQ(global_pal[0].*comp[c.component], c.after) << c.what;
    bool changed = c.after != c.before;
    EXPECT_EQ(script::shown_palette()[0].*comp[c.component], changed ? c.after : 0) << c.what;

    // The knob sits at the shown value; the number is the stored byte.
    int shown = c.after & 63, top = 223 + 20 * c.component;
    EXPECT_EQ(px(253 + shown, top), BLACK_COLOR) << c.what;
    EXPECT_EQ(px(259 + shown, top + 9), BLACK_COLOR) << c.what;
    EXPECT_EQ(px(325, top), BLACK_COLOR) << c.what; // the track's end is whole
    BITMAP *want = create_bitmap_ex(8, 24, 8);
    clear_to_color(want, MEDIUM_COLOR);
    textout_ex(want, font, std::to_string(c.after).c_str(), 0, 0, BLACK_COLOR, -1);
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 24; x++)
            ASSERT_EQ(px(350 + x, top + 2 + y), getpixel(want, x, y)) << c.what;
    destroy_bitmap(want);
    EXPECT_TRUE(outside_untouched()) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SliderSteps,
    ::testing::Values(PalStepCase{"> at 63 stays", 0, 63, true, 63},
                      PalStepCase{"< at 0 stays", 1, 0, false, 0},
                      PalStepCase{"> adds one", 2, 10, true, 11},
                      PalStepCase{"< takes one", 0, 10, false, 9},
                      PalStepCase{"> on 200 steps from the shown 8", 0, 200, true, 9},
                      PalStepCase{"< on 200 steps from the shown 8", 1, 200, false, 7},
                      PalStepCase{"> on 255 (shown 63) keeps the byte", 2, 255, true, 255},
                      PalStepCase{"< on 64 (shown 0) keeps the byte", 0, 64, false, 64}),
    [](const ::testing::TestParamInfo<PalStepCase> &i) {
        return "case" + std::to_string(i.index);
    });

TEST_F(PaletteEditor, ComponentAbove63IsShownInsideThePanel)
{
    global_pal[0].r = 200;
    global_pal[0].g = 255;
    open();
    passes();
    EXPECT_TRUE(outside_untouched());
    EXPECT_EQ(px(253 + 8, 223), BLACK_COLOR);  // red's knob at the shown 8
    EXPECT_EQ(px(253 + 63, 243), BLACK_COLOR); // green's at 63
    EXPECT_EQ(global_pal[0].b, 0);             // untouched bytes stay
}

struct PalDragCase {
    const char *what;
    int before;
    int to_x; // where the pointer is pulled to, along the track or far beyond
    int after;
};

class KnobDrag : public PaletteEditor, public ::testing::WithParamInterface<PalDragCase>
{
};

TEST_P(KnobDrag, KnobFollowsThePointerWithinTheTrack)
{
    const PalDragCase &c = GetParam();
    global_pal[0].g = static_cast<unsigned char>(c.before);
    open();
    int knob_x = 256 + (c.before & 63);
    script::move(knob_x, 247);
    script::press(1);
    script::move(c.to_x, 100); // the pointer is held on the track's line
    script::wait(3);
    script::release(1);
    settle();
    passes();
    EXPECT_EQ(global_pal[0].g, c.after) << c.what;
    EXPECT_EQ(script::shown_palette()[0].g, c.after) << c.what;
    EXPECT_EQ(px(253 + c.after, 243), BLACK_COLOR) << c.what;
    EXPECT_TRUE(outside_untouched()) << c.what;
    int x1, y1, x2, y2;
    script::pointer_range(x1, y1, x2, y2);
    EXPECT_EQ((std::vector<int>{x1, y1, x2, y2}), (std::vector<int>{195, 70, 475, 280}));
}

INSTANTIATE_TEST_SUITE_P(Cases, KnobDrag,
                         ::testing::Values(PalDragCase{"far right gives 63", 10, 639, 63},
                                           PalDragCase{"far left gives 0", 40, 0, 0},
                                           PalDragCase{"along the track", 10, 256 + 33, 33},
                                           PalDragCase{"from a byte of 200", 200, 256 + 20, 20}),
                         [](const ::testing::TestParamInfo<PalDragCase> &i) {
                             return "case" + std::to_string(i.index);
                         });

// --- leaving ---------------------------------------------------------------

struct PalLeaveCase {
    const char *what;
    std::function<void()> act; // before leaving
    bool esc;                  // leave with Esc, else with "Done"
    bool asks;
    int answer_key; // KEY_ENTER "Yes", KEY_ESC "No"
    bool kept;      // the edited palette stays
};

class PaletteLeaving : public PaletteEditor, public ::testing::WithParamInterface<PalLeaveCase>
{
};

TEST_P(PaletteLeaving, AsksOnlyAfterAChangeAndRestoresAll256OnNo)
{
    const PalLeaveCase &c = GetParam();
    write_file(dir + "/other.pl", [] {
        PALETTE p;
        std::memset(p, 20, sizeof p);
        return file_of(p);
    }());
    c.act();
    if (c.esc)
        press_key(KEY_ESC, 27);
    else
        click(DONE_X, DONE_Y);
    PALETTE edited;
    if (c.asks) {
        // First run: the question is on the screen when the script runs out.
        ASSERT_FALSE(handle()) << c.what;
        EXPECT_TRUE(box_shows("Keep changes made to the palette?")) << c.what;
        std::memcpy(edited, global_pal, sizeof edited);
        std::memcpy(global_pal, start, sizeof start);
        frm2_bg.drop();
        paint_picture();
        dos_init_roots("", dir, ddir, "", dir);
        script::reset();
        c.act();
        if (c.esc)
            press_key(KEY_ESC, 27);
        else
            click(DONE_X, DONE_Y);
        script::tap(c.answer_key, c.answer_key == KEY_ENTER ? 13 : 27);
        settle();
    }
    ASSERT_TRUE(handle()) << c.what;
    EXPECT_TRUE(same_rgb(global_pal, c.kept ? edited : start)) << c.what;
    EXPECT_TRUE(same_rgb(script::shown_palette(), global_pal)) << c.what;
    EXPECT_FALSE(frm2_bg.held());
    for (int y = 0; y < 480; y++) // the picture beneath is back
        for (int x = 0; x < 640; x++)
            ASSERT_EQ(px(x, y), (x * 7 + y * 3) & 0xff) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PaletteLeaving,
    ::testing::Values(PalLeaveCase{"Done without changes", [] { click_swatch(3, 3); }, false, false,
                                   0, false},
                      PalLeaveCase{"Esc without changes", [] {}, true, false, 0, false},
                      PalLeaveCase{"a step undone by its opposite is no change",
                                   [] {
                                       click(plus_x(), slider_y(0));
                                       click(minus_x(), slider_y(0));
                                   },
                                   false, false, 0, false},
                      PalLeaveCase{"entry 254 changed, Yes keeps it",
                                   [] {
                                       press_key(KEY_2, '2');
                                       click_swatch(7, 14);
                                       click(plus_x(), slider_y(1));
                                   },
                                   false, true, KEY_ENTER, true},
                      PalLeaveCase{"entry 255 changed, No restores it too",
                                   [] {
                                       press_key(KEY_2, '2');
                                       click_swatch(7, 15);
                                       click(minus_x(), slider_y(2));
                                   },
                                   false, true, KEY_ESC, false},
                      PalLeaveCase{"a loaded palette, No gives back the one of the opening",
                                   [] {
                                       click_row(0);
                                       click(LOAD_X, LOAD_Y);
                                   },
                                   true, true, KEY_ESC, false}),
    [](const ::testing::TestParamInfo<PalLeaveCase> &i) {
        return "case" + std::to_string(i.index);
    });

// --- the file list -----------------------------------------------------------

TEST_F(PaletteEditor, ListsWhatEachModeCanUse)
{
    fs::create_directories(dir + "/sub");
    write_file(dir + "/small.pl", "x");
    write_file(dir + "/raw.pal", std::string(768, 'a'));
    write_file(dir + "/long.pal", std::string(800, 'a'));
    write_file(dir + "/pic.pcx", "p");
    write_file(dir + "/ro.pl", "r");
    chmod((dir + "/ro.pl").c_str(), 0444);
    write_file(dir + "/a.mp", "m");

    open();
    EXPECT_EQ(names(), (std::vector<std::string>{"sub", "small.pl", "raw.pal", "pic.pcx"}));
    EXPECT_EQ(filelist[2].size, 768);
    EXPECT_EQ(px(297, 98), BLACK_COLOR); // the bar ends at 297, the box at 300
    EXPECT_EQ(px(298, 98), MEDIUM_COLOR);
    EXPECT_EQ(px(300, 215), BLACK_COLOR);
    EXPECT_EQ(px(200, 75), BLACK_COLOR); // the drive buttons
    EXPECT_EQ(px(225, 75), BLACK_COLOR);
    EXPECT_EQ(px(250, 75), MEDIUM_COLOR); // D: is not offered
    EXPECT_TRUE(outside_untouched());

    click(SAVE_X, SAVE_Y);
    passes();
    EXPECT_EQ(names(), (std::vector<std::string>{"sub", "small.pl"}));
    EXPECT_EQ(SAVE, -1);
    EXPECT_EQ(final_string, "sub");       // the selected entry's name
    EXPECT_EQ(px(222, 82), MEDIUM_COLOR); // the name field, no drive buttons
    EXPECT_EQ(px(201, 76), DARK_COLOR);
    if (const char *shot = std::getenv("GRIDLOOM_SHOT_SAVE"))
        script::save_screen(shot);

    click(LOAD_X, LOAD_Y);
    passes();
    EXPECT_EQ(LOAD, -1);
    EXPECT_EQ(numfiles, 4);
    EXPECT_EQ(px(200, 75), BLACK_COLOR);
}

// A picture picked in Load mode, then Save mode: the list there has no pictures,
// so the selection goes back to the first entry and its name replaces the old one.
TEST_F(PaletteEditor, NameFieldIsRepaintedWhenItsNameIsReplaced)
{
    write_file(dir + "/wwwwwwww.pcx", "x");
    write_file(dir + "/x.pl", "x");
    open();
    click_row(1);
    click(SAVE_X, SAVE_Y);
    passes();
    ASSERT_EQ(final_string, "x.pl");
    BITMAP *want = create_bitmap_ex(8, 96, 12);
    clear_to_color(want, MEDIUM_COLOR);
    textout_ex(want, font, "x.pl", 0, 3, BLACK_COLOR, -1);
    for (int y = 0; y < 12; y++)
        for (int x = 0; x < 96; x++)
            ASSERT_EQ(px(203 + x, 77 + y), getpixel(want, x, y)) << x << "," << y;
    destroy_bitmap(want);
}

// A table of files, one per case, each loaded by selecting it and LOAD (or
// Enter); a bad file gives its message and leaves the palette primed.
struct PalLoadCase {
    const char *what;
    const char *name;
    std::function<std::string(const std::string &dir)> bytes;
    const char *message; // null: none
    int red1;            // entry 1's red afterwards
    bool enter;          // Enter instead of the button
};

class PaletteLoading : public PaletteEditor, public ::testing::WithParamInterface<PalLoadCase>
{
};

PALETTE loaded_pal;

std::string pcx_with(const std::string &dir, const RGB *pal)
{
    BITMAP *bmp = create_bitmap_ex(8, 4, 4);
    clear_to_color(bmp, 3);
    std::string path = dir + "/tmp_picture";
    save_pcx(path.c_str(), bmp, pal);
    destroy_bitmap(bmp);
    std::string b = read_file(path);
    std::remove(path.c_str());
    return b;
}

TEST_P(PaletteLoading, LoadsTheSelectedFileOrSaysWhy)
{
    const PalLoadCase &c = GetParam();
    for (int i = 0; i < 256; i++) {
        loaded_pal[i].r = 40;
        loaded_pal[i].g = static_cast<unsigned char>(i & 63);
        loaded_pal[i].b = 50;
    }
    write_file(dir + "/" + c.name, c.bytes(dir));
    open();
    ASSERT_EQ(names(), std::vector<std::string>{c.name});
    click_row(0);
    if (c.enter)
        press_key(KEY_ENTER, 13);
    else
        click(LOAD_X, LOAD_Y);
    bool boxed = passes();
    EXPECT_EQ(boxed, c.message != nullptr) << c.what;
    if (c.message) {
        EXPECT_TRUE(box_shows(c.message)) << c.what;
    }
    EXPECT_EQ(global_pal[1].r, c.red1) << c.what;
    EXPECT_EQ(global_pal[255].r, 52) << c.what; // primed
    EXPECT_EQ(script::shown_palette()[255].r, 52) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PaletteLoading,
    ::testing::Values(
        PalLoadCase{"a palette file", "good.pl",
                    [](const std::string &) { return file_of(loaded_pal); }, nullptr, 40, false},
        PalLoadCase{"a palette file with Enter", "good.pl",
                    [](const std::string &) { return file_of(loaded_pal); }, nullptr, 40, true},
        PalLoadCase{"a raw palette, bytes above 63 kept", "raw.pal",
                    [](const std::string &) { return std::string(768, '\xc8'); }, nullptr, 200,
                    false},
        PalLoadCase{"a PCX picture", "pic.pcx",
                    [](const std::string &d) { return pcx_with(d, loaded_pal); }, nullptr, 40,
                    false},
        PalLoadCase{"a palette file with a wrong signature", "bad.pl",
                    [](const std::string &) {
                        std::string b = file_of(loaded_pal);
                        b[0] = 'v';
                        return b;
                    },
                    "Invalid Palette File!", 1, false},
        PalLoadCase{"a PCX picture cut short", "bad.pcx",
                    [](const std::string &d) { return pcx_with(d, loaded_pal).substr(0, 900); },
                    "Unable To Load Palette From File!", 1, false},
        PalLoadCase{"a palette file of no kind's size changes nothing", "small.pl",
                    [](const std::string &) { return std::string(500, 'x'); }, nullptr, 1, false}),
    [](const ::testing::TestParamInfo<PalLoadCase> &i) {
        return "case" + std::to_string(i.index);
    });

// LOAD takes the name the bar shows, however the bar got there: a key, the
// opening, the way back from Save mode (with a name typed there meanwhile).
TEST_F(PaletteEditor, LoadTakesTheEntryTheBarShows)
{
    struct Case {
        const char *what;
        std::function<void()> act;
        int red1; // 20: a.pl, 33: b.pl
    } cases[] = {
        {"at once after opening", [] {}, 20},
        {"KEY_DOWN", [] { press_key(KEY_DOWN); }, 33},
        {"KEY_DOWN, KEY_UP",
         [] {
             press_key(KEY_DOWN);
             press_key(KEY_UP);
         },
         20},
        {"back from Save mode after typing",
         [] {
             click(SAVE_X, SAVE_Y);
             press_key(KEY_DOWN);
             script::type("\b\b\b\bzz");
             click(LOAD_X, LOAD_Y);
         },
         33},
    };
    auto filled = [](int v) {
        PALETTE q;
        std::memset(q, v, sizeof q);
        return file_of(q);
    };
    write_file(dir + "/a.pl", filled(20));
    write_file(dir + "/b.pl", filled(33));
    for (const Case &c : cases) {
        for (bool enter : {false, true}) {
            std::memcpy(global_pal, start, sizeof start);
            script::reset();
            open();
            c.act();
            if (enter)
                press_key(KEY_ENTER, 13);
            else
                click(LOAD_X, LOAD_Y);
            EXPECT_FALSE(passes()) << c.what << (enter ? ", Enter" : ""); // no message
            EXPECT_EQ(global_pal[1].r, c.red1) << c.what << (enter ? ", Enter" : "");
            put_away();
        }
    }
}

TEST_F(PaletteEditor, LoadOfANameThatMatchesNoFileSaysSo)
{
    write_file(dir + "/gone.pal", std::string(768, '\x05'));
    open();
    click_row(0);
    passes();
    fs::remove(dir + "/gone.pal"); // gone between the listing and LOAD
    click(LOAD_X, LOAD_Y);
    EXPECT_TRUE(passes());
    EXPECT_TRUE(box_shows("Unable To Load Palette File!"));
    EXPECT_TRUE(same_rgb(global_pal, start));
}

// The Enter that closes a message box is not left for the list: a page key
// pressed after it, then a row and LOAD, loads that row's file (before, the
// row's name step kept the Enter and took the "2" as typed: "a.pl2").
TEST_F(PaletteEditor, EnterThatClosedAMessageIsNotTypedIntoTheName)
{
    PALETTE q;
    std::memset(q, 20, sizeof q);
    write_file(dir + "/a.pl", file_of(q));
    write_file(dir + "/gone.pal", std::string(768, '\x05'));
    open();
    click_row(1);
    passes();
    fs::remove(dir + "/gone.pal");
    click(LOAD_X, LOAD_Y);
    press_key(KEY_ENTER, 13); // closes "Unable To Load Palette File!"
    press_key(KEY_2, '2');
    click_row(0);
    click(LOAD_X, LOAD_Y);
    EXPECT_FALSE(passes()); // no second message
    EXPECT_EQ(final_string, "a.pl");
    EXPECT_EQ(global_pal[1].r, 20);
}

// After "..\\" or a drive button the highlighted entry is the one entered (by a
// click on it or KEY_RIGHT) and the one LOAD asks for, not the entry highlighted
// before: here "sub1" in zz, while the new place lists "many" first and also
// has a "sub1".
TEST_F(PaletteEditor, NewPlaceEntersTheHighlightedDirectory)
{
    for (const std::string &d :
         {dir + "/zz/sub1", dir + "/many", dir + "/sub1", ddir + "/many", ddir + "/sub1"})
        fs::create_directories(d);
    struct Case {
        const char *what;
        std::function<void()> go;
        std::string place; // where the go leads
    } cases[] = {
        {"..\\", [] { click(PARENT_X, PARENT_Y); }, dir},
        {"drive D:", [] { click(260, 82); }, ddir},
    };
    for (const Case &c : cases)
        for (bool right : {false, true}) {
            const char *how = right ? ", KEY_RIGHT" : ", a click";
            dos_init_roots("", dir, ddir, "", dir + "/zz");
            D_DRIVE = -1;
            script::reset();
            open();
            ASSERT_EQ(names(), std::vector<std::string>{"sub1"}); // highlighted
            c.go();
            passes();
            ASSERT_EQ(cwd(), c.place) << c.what;
            EXPECT_EQ(final_string, "many") << c.what;
            if (right)
                press_key(KEY_RIGHT);
            else
                click_row(0);
            passes();
            EXPECT_EQ(cwd(), c.place + "/many") << c.what << how;
            put_away();
        }
}

TEST_F(PaletteEditor, EmptyLoadListHasNoSelectionForAnyKeyOrButton)
{
    fs::create_directories(dir + "/empty");
    dos_init_roots("", dir + "/empty", ddir, "", dir + "/empty");
    struct Step {
        const char *what;
        std::function<void()> act;
    } steps[] = {
        {"down", [] { press_key(KEY_DOWN); }},
        {"up", [] { press_key(KEY_UP); }},
        {"right", [] { press_key(KEY_RIGHT); }},
        {"left", [] { press_key(KEY_LEFT); }},
        {"+", [] { click(PLUS_X, PLUS_Y); }},
        {"-", [] { click(MINUS_X, MINUS_Y); }},
        {"wheel down", [] { wheel(-1); }},
        {"wheel up", [] { wheel(1); }},
        {"row 0", [] { click_row(0); }},
        {"..\\", [] { click(PARENT_X, PARENT_Y); }},
        {"drive C:", [] { click(235, 82); }},
        {"Save mode", [] { click(SAVE_X, SAVE_Y); }},
        {"Load mode", [] { click(LOAD_X, LOAD_Y); }},
    };
    open();
    EXPECT_EQ(numfiles, 0);
    EXPECT_EQ(final_string, "No Files");
    for (const Step &s : steps) {
        s.act();
        passes();
        EXPECT_EQ(numfiles, LOAD ? 0 : 1) << s.what; // Save mode lists "No Files"
        EXPECT_EQ(curfile, 0) << s.what;
        EXPECT_EQ(curlist, 0) << s.what;
        EXPECT_EQ(final_string, "No Files") << s.what;
        EXPECT_EQ(cwd(), dir + "/empty") << s.what;
    }
    EXPECT_EQ(px(205, 103), MEDIUM_COLOR); // nothing shown in the list

    // LOAD asks for "No Files", which names no file.
    click(LOAD_X, LOAD_Y);
    EXPECT_TRUE(passes());
    EXPECT_TRUE(box_shows("Unable To Load Palette File!"));
}

// The wheel scrolls the list a line a notch, as "-" and "+" do, in both modes.
TEST_F(PaletteEditor, WheelScrollsTheListAsTheButtonsDo)
{
    for (int i = 0; i < 20; i++) {
        char n[16];
        std::snprintf(n, sizeof n, "p%02d.pl", i);
        write_file(dir + "/" + n, "x");
    }
    struct Case {
        const char *what;
        bool save_mode;
        std::vector<int> notches;
        int curlist, curfile;
    } cases[] = {
        {"down three", false, {-3}, 3, 0},
        {"down to the end", false, {-8, -8}, 11, 0},
        {"up at the top", false, {2}, 0, 0},
        {"down then up", false, {-5, 2}, 3, 2},
        {"Save mode, down two", true, {-2}, 2, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        script::reset();
        open();
        if (c.save_mode)
            click(SAVE_X, SAVE_Y);
        for (int n : c.notches)
            wheel(n);
        passes();
        EXPECT_EQ(SAVE != 0, c.save_mode);
        EXPECT_EQ(curlist, c.curlist);
        EXPECT_EQ(curfile, c.curfile);
        // The list shows the window as it now is: row 0 holds entry curlist.
        BITMAP *shown = create_bitmap_ex(8, 640, 480);
        blit(vscreen, shown, 0, 0, 0, 0, 640, 480);
        frm2_drawdir();
        for (int y = 95; y <= 215; y++)
            for (int x = 200; x <= 300; x++)
                ASSERT_EQ(px(x, y), getpixel(shown, x, y)) << x << "," << y;
        destroy_bitmap(shown);
        put_away();
    }
}

// --- saving ------------------------------------------------------------------

struct PalSaveCase {
    const char *what;
    const char *typed; // after erasing the field
    bool enter;        // Enter instead of the button
    const char *file;  // written, or null
    const char *field; // the name field afterwards
};

class PaletteSaving : public PaletteEditor, public ::testing::WithParamInterface<PalSaveCase>
{
};

TEST_P(PaletteSaving, WritesThePaletteFileOrRefuses)
{
    const PalSaveCase &c = GetParam();
    write_file(dir + "/first.pl", "x");
    global_pal[7].r = 61; // an edit before saving
    open();
    click(SAVE_X, SAVE_Y);
    script::type("\b\b\b\b\b\b\b\b");
    script::type(c.typed);
    settle();
    if (c.enter)
        press_key(KEY_ENTER, 13);
    else
        click(SAVE_X, SAVE_Y);
    bool boxed = passes();
    EXPECT_EQ(boxed, c.file == nullptr) << c.what;
    if (c.file) {
        EXPECT_EQ(read_file(dir + "/" + c.file), file_of(global_pal)) << c.what;
        EXPECT_EQ(final_string, c.field) << c.what;
    } else {
        EXPECT_TRUE(box_shows("Unable To Save Palette File!")) << c.what;
    }
    size_t entries = 0;
    for (auto &e : fs::directory_iterator(dir))
        entries += e.path().filename() != "first.pl";
    EXPECT_EQ(entries, c.file ? 1u : 0u) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PaletteSaving,
    ::testing::Values(
        PalSaveCase{"the button: the selected name back in the field", "mine.pl", false, "mine.pl",
                    "first.pl"},
        PalSaveCase{"Enter: the typed name stays", "mine.pl", true, "mine.pl", "mine.pl"},
        PalSaveCase{"no extension: written, not listed", "plain", true, "plain", "plain"},
        PalSaveCase{"a star", "a*.pl", false, nullptr, nullptr},
        PalSaveCase{"a question mark", "a?.pl", true, nullptr, nullptr},
        PalSaveCase{"a directory that is not there", "no\\a.pl", false, nullptr, nullptr}),
    [](const ::testing::TestParamInfo<PalSaveCase> &i) {
        return "case" + std::to_string(i.index);
    });

TEST_F(PaletteEditor, SaveInAnEmptyDirectoryRefusesThePlaceholder)
{
    open();
    click(SAVE_X, SAVE_Y);
    passes();
    EXPECT_EQ(names(), std::vector<std::string>{"No Files"});
    EXPECT_EQ(final_string, "No Files");
    press_key(KEY_ENTER, 13);
    EXPECT_TRUE(passes());
    EXPECT_TRUE(box_shows("Unable To Save Palette File!"));
    EXPECT_TRUE(fs::is_empty(dir));
}

// --- opened from the map screen ---------------------------------------------

class PaletteFromMapScreen : public MapScreenTest
{
};

TEST_F(PaletteFromMapScreen, POpensTheEditorWithAnEmptyKeyBuffer)
{
    script::tap(KEY_P, 'p');
    settle();
    click(SAVE_X, SAVE_Y); // Save mode: a "p" left over would be typed now
    script::tap(KEY_ESC, 27);
    settle();
    run();
    EXPECT_EQ(final_string, "No Files");
    int x1, y1, x2, y2;
    script::pointer_range(x1, y1, x2, y2); // the map screen's range again
    EXPECT_EQ((std::vector<int>{x1, y1, x2, y2}), (std::vector<int>{0, 0, 639, 479}));
    EXPECT_FALSE(frm2_bg.held());
}
