// The file selector on real temporary directories: what it lists, its picture,
// scrolling, the name field, moving through directories and drives, and what
// it does when the file system changes under it or names are odd.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "model/state.h"
#include "platform/dos.h"
#include "platform/platform.h"
#include "screens/frm4.h"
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

// Both corners are included, so count(205, 100, 300, 107, c) looks at 96 x 8 pixels. Text is
// checked by such counts: more than 20 pixels of a colour means something is written there in it,
// without tying the test to the shapes of the letters.
int count(int x1, int y1, int x2, int y2, int colour)
{
    int n = 0;
    for (int y = y1; y <= y2; y++)
        for (int x = x1; x <= x2; x++)
            n += px(x, y) == colour;
    return n;
}

// Gives the working directory of the process, which the dialog changes as the user moves about.
// When getcwd fails, as it does once the directory has been removed, the result is an empty
// string, which matches none of the paths the tests expect.
std::string cwd()
{
    char buf[4096];
    return getcwd(buf, sizeof buf) ? buf : "";
}

// Script pieces, each followed by enough frames for the dialog to finish the
// action (a click or key can take several frames of re-reading and painting).
void settle()
{
    script::wait(8);
}
// Like the other input helpers here, it only queues steps in the script. Nothing reaches the
// dialog until frm4_pass() or frm4_handle() runs, which is why the tests queue their input first
// and call frm4_handle() last.
void press_key(int scancode, int times = 1)
{
    for (int i = 0; i < times; i++) {
        script::tap(scancode);
        settle();
    }
}
void click(int x, int y, int times = 1)
{
    for (int i = 0; i < times; i++) {
        script::click(x, y);
        settle();
    }
}
// Rows are 12 pixels apart. The bar of row 0 spans y 98 to 108, so 103 is its middle; row 8 is hit
// at 103 + 96 = 199, inside its bar at 194 to 204.
void click_row(int r, int times = 1)
{
    click(250, 103 + 12 * r, times);
}
// The button stays down for the given number of frames, so a control that repeats while held acts
// many times from one press. The release is queued too, or the button would still be down for the
// steps that follow.
void hold_right(int x, int y, int frames)
{
    script::move(x, y);
    script::press(2);
    script::wait(frames);
    script::release(2);
    settle();
}
// Negative notches turn the wheel down and positive ones up: the scrolling cases expect wheel(-3)
// to move the list three lines on.
void wheel(int notches)
{
    script::wheel(notches);
    settle();
}
// The second argument is the character that goes with the key, 13 for Enter as 27 for Esc below.
// Enter also closes the help page, so a script that has opened help needs one Enter for the page
// and another for the dialog.
void enter()
{
    script::tap(KEY_ENTER, 13);
    script::wait(4);
}
void esc()
{
    script::tap(KEY_ESC, 27);
    script::wait(4);
}

// Points inside the two scroll buttons, away from their edges: "-" has a corner at (306, 95) and
// "+" one at (321, 214), as the layout test checks.
const int PLUS_X = 313, PLUS_Y = 207, MINUS_X = 313, MINUS_Y = 102;

// Gives each test a fresh directory as C: and another as D:, with C: current and offered and the
// D: and E: buttons not. A test either lets frm4_handle() run the whole dialog, or calls open()
// and then passes() to look at the state and the picture between inputs.
class FileSelector : public ::testing::Test
{
  protected:
    std::string dir, ddir;

    void SetUp() override
    {
        dir = start_editor_in_temp_dir();
        ddir = make_temp_dir();
        // The drive flags use -1 for offered and 0 for not offered. Tests that want other buttons
        // change them before the dialog is opened.
        C_DRIVE = -1;
        D_DRIVE = E_DRIVE = 0;
        // The wildcard decides which files are listed. It is set again for each test because it is
        // a global that other screens also write to.
        wildcard = "*.mp";
        modeflag = "Load";
        roots("", ddir, "", dir);
        script::wait(2); // the dialog's opening frames, before anyone acts
    }
    void TearDown() override
    {
        // Tests that call open() may end, or stop at a failed assertion, with the dialog still up,
        // so it is closed here before its directories are deleted. The error_code forms of
        // remove_all report a failure instead of throwing out of the teardown.
        frm4_close();
        std::error_code ec;
        fs::remove_all(dir, ec);
        fs::remove_all(ddir, ec);
    }
    // Put the drives at these roots; C: is the test's directory, current at start.
    void roots(const std::string &a, const std::string &d, const std::string &e,
               const std::string &start)
    {
        dos_init_roots(a, dir, d, e, start);
    }
    // Parents are created as well, so "bsub/deep" makes both levels. Tests call this before
    // files() when a file is to lie in one of the directories.
    void mkdirs(std::initializer_list<const char *> names)
    {
        for (const char *n : names)
            fs::create_directories(dir + "/" + n);
    }
    void files(std::initializer_list<const char *> names)
    {
        for (const char *n : names)
            write_file(dir + "/" + n, "x");
    }
    // Open the dialog as frm4_handle does, without running its loop.
    void open()
    {
        script::wait(4);
        frm4_init();
        frm4_draw();
    }
    // Run single passes until the script is nearly used up.
    void passes()
    {
        while (script::steps_left() > 8)
            ASSERT_EQ(frm4_pass(), 0);
    }
    // Copies the current list in display order. The list outlives the dialog, so this also works
    // after frm4_handle() has returned.
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (int i = 0; i < numfiles; i++)
            out.push_back(filelist[i].name);
        return out;
    }
};

} // namespace

// --- what is listed, and how it looks ------------------------------------

TEST_F(FileSelector, ListsPlainDirectoriesThenMatchingWritableFiles)
{
    // Each name tries one rule: ".hid" and ".h.mp" are hidden, "d.mp" is a directory that happens
    // to match the wildcard, "A.MP" matches in spite of its case, and "c.tl" does not match.
    mkdirs({"zsub", "asub", ".hid", "d.mp"});
    files({"b.mp", "A.MP", "ro.mp", ".h.mp", "c.tl"});
    // With no write permission "ro.mp" is left out of the list although its name matches.
    chmod((dir + "/ro.mp").c_str(), 0444);
    // A link to a directory is listed among the directories, while a link to nothing is left out
    // even though "dangling.mp" fits the wildcard.
    symlink((dir + "/asub").c_str(), (dir + "/linkdir").c_str());
    symlink((dir + "/gone").c_str(), (dir + "/dangling.mp").c_str());

    open();
    EXPECT_EQ(names(),
              (std::vector<std::string>{"asub", "d.mp", "linkdir", "zsub", "A.MP", "b.mp"}));
    // Entry 3 is "zsub", the last directory, and entry 4 is "A.MP", the first file, so the two
    // checks stand on either side of the border between the groups.
    EXPECT_EQ(filelist[3].attrib, 0x10);
    EXPECT_EQ(filelist[4].attrib, 0x20);
    EXPECT_EQ(final_string, "asub"); // the first listed name, a directory
    EXPECT_EQ(current_length, 4);

    // Row 0 carries the bar with light text; a directory row is dark, a file
    // row black; the list box's face shows beside the bar.
    EXPECT_EQ(px(203, 98), BLACK_COLOR);
    EXPECT_EQ(px(300, 108), BLACK_COLOR);
    EXPECT_EQ(px(202, 103), MEDIUM_COLOR);
    EXPECT_EQ(px(301, 103), MEDIUM_COLOR);
    EXPECT_EQ(px(203, 109), MEDIUM_COLOR);
    // Text of row r lies 12 * r below that of row 0: y 112 to 119 is row 1, the directory "d.mp",
    // and y 148 to 155 is row 4, the file "A.MP".
    EXPECT_GT(count(205, 100, 300, 107, LIGHT_COLOR), 20);
    EXPECT_GT(count(205, 112, 300, 119, DARK_COLOR), 20);
    EXPECT_EQ(count(205, 112, 300, 119, BLACK_COLOR), 0);
    EXPECT_GT(count(205, 148, 300, 155, BLACK_COLOR), 20);
    EXPECT_EQ(count(205, 148, 300, 155, DARK_COLOR), 0);
    EXPECT_EQ(count(202, 170, 301, 213, BLACK_COLOR), 0); // rows 6 to 8 are empty

    // The name field shows its text from the first pass on.
    script::wait(1);
    frm4_pass();
    EXPECT_GT(count(203, 80, 298, 87, BLACK_COLOR), 20);
    if (const char *shot = std::getenv("GRIDLOOM_SHOT")) // for a look at the dialog
        script::save_screen(shot);
}

TEST_F(FileSelector, EmptyDirectoryShowsNoFilesAndConfirmsIt)
{
    files({"only.tl"});
    open();
    EXPECT_EQ(names(), std::vector<std::string>{"No Files"});
    EXPECT_EQ(filelist[0].attrib, 0x10);
    EXPECT_EQ(final_string, "No Files");
    frm4_close();

    // Clicking it tries to enter a directory of that name and stays put.
    click_row(0);
    enter();
    EXPECT_EQ(frm4_handle(), "No Files");
    EXPECT_EQ(cwd(), dir);
}

TEST_F(FileSelector, PaintsItsLayoutAndPutsTheScreenBack)
{
    // Neighbouring pixels of this pattern differ in both directions, so a background put back one
    // pixel off, or not quite to its edge, shows up in the comparison below.
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++)
            putpixel(vscreen, x, y, (x * 7 + y * 3) & 0xff);
    BITMAP *before = create_bitmap_ex(8, 640, 480);
    blit(vscreen, before, 0, 0, 0, 0, 640, 480);

    files({"x.mp"});
    open();
    EXPECT_EQ(px(370, 90), BLACK_COLOR);  // title tab's corner, above the side panel
    EXPECT_EQ(px(320, 90), MEDIUM_COLOR); // and under the main panel
    EXPECT_EQ(px(375, 180), BLACK_COLOR); // side panel's corner
    EXPECT_EQ(px(195, 70), BLACK_COLOR);  // main panel
    EXPECT_EQ(px(325, 245), BLACK_COLOR);
    // The first pixel beyond the main panel's corner must still hold the pattern: 326 * 7 + 246 *
    // 3 = 3020, and its low byte is 204.
    EXPECT_EQ(px(326, 246), (326 * 7 + 246 * 3) & 0xff);
    EXPECT_EQ(px(330, 115), BLACK_COLOR); // "..\"
    EXPECT_EQ(px(370, 174), BLACK_COLOR); // "Cncl"
    EXPECT_EQ(px(306, 95), BLACK_COLOR);  // "-"
    EXPECT_EQ(px(321, 214), BLACK_COLOR); // "+"
    EXPECT_EQ(px(201, 96), DARK_COLOR);   // the list box is sunken
    // Closing gives the covered area back before frm4_handle() opens the dialog anew; otherwise
    // the second opening would take the painted dialog for its background.
    frm4_close();

    enter();
    EXPECT_EQ(frm4_handle(), "x.mp");
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++)
            ASSERT_EQ(px(x, y), getpixel(before, x, y)) << x << "," << y;
    int x1, y1, x2, y2;
    script::pointer_range(x1, y1, x2, y2); // left for the caller to set again
    EXPECT_EQ((std::vector<int>{x1, y1, x2, y2}), (std::vector<int>{195, 70, 375, 245}));

    // Input that ends while the dialog waits: the area is given back and released.
    for (int frames = 0; frames < 6; frames++) {
        script::reset();
        script::wait(frames);
        // The exception leaves frm4_handle() without a normal return, so the background has to be
        // restored and released while the stack unwinds.
        EXPECT_THROW(frm4_handle(), ScriptExhausted);
        EXPECT_FALSE(frm4_bg.held());
        for (int y = 0; y < 480; y++)
            for (int x = 0; x < 640; x++)
                ASSERT_EQ(px(x, y), getpixel(before, x, y)) << x << "," << y;
    }
    destroy_bitmap(before);
}

TEST_F(FileSelector, DriveButtonsShowOnlyWhenOffered)
{
    open();
    EXPECT_EQ(px(200, 225), BLACK_COLOR);  // "A:" always
    EXPECT_EQ(px(225, 225), BLACK_COLOR);  // "C:" offered
    EXPECT_EQ(px(250, 225), MEDIUM_COLOR); // "D:" and "E:" not: the panel's face
    EXPECT_EQ(px(295, 240), MEDIUM_COLOR);
    frm4_close();
    // New flags are set while the dialog is closed, so the second open() draws the buttons that
    // the first left out.
    D_DRIVE = E_DRIVE = -1;
    open();
    EXPECT_EQ(px(250, 225), BLACK_COLOR);
    EXPECT_EQ(px(295, 240), BLACK_COLOR);
}

TEST_F(FileSelector, DrawsTheBarOnTheSelectedRow)
{
    // The list and the selection are filled in by hand, without opening the dialog, so only the
    // drawing is tried. The first visible entry is 3 and the bar is on row 8, which selects entry
    // 11, the last of the 12. The bar's top is then 98 + 8 * 12 = 194.
    filelist_clear();
    for (int i = 0; i < 12; i++)
        filelist_add("f" + std::to_string(i), 0x20, 0);
    curlist = 3;
    curfile = 8;
    frm4_drawdir();
    EXPECT_EQ(px(203, 98 + 96), BLACK_COLOR);
    EXPECT_EQ(px(300, 108 + 96), BLACK_COLOR);
    EXPECT_EQ(px(203, 98), MEDIUM_COLOR);
}

TEST_F(FileSelector, ListsEveryEntryOfALargeDirectory)
{
    for (int i = 0; i < 400; i++) {
        char n[16];
        // Zero padding makes the order of the names the order of the numbers, so entry 399 is
        // known to be "f399.mp".
        std::snprintf(n, sizeof n, "f%03d.mp", i);
        write_file(dir + "/" + n, "x");
    }
    // Nine rows are visible, so the window has to move 400 - 9 = 391 lines to reach the end. The
    // 420 frames leave little to spare: holding the button must scroll about a line per frame.
    hold_right(PLUS_X, PLUS_Y, 420);
    esc();
    EXPECT_EQ(frm4_handle(), "");
    ASSERT_EQ(numfiles, 400);
    EXPECT_STREQ(filelist[399].name, "f399.mp");
    EXPECT_EQ(curlist, 391); // the last entry reached on the last row
}

// --- scrolling -----------------------------------------------------------

struct ListScrollCase {
    const char *what;
    int entries;
    // Kept as a function because the case table is built before any test runs. Called in the test
    // body, it queues its steps after the opening frames from SetUp().
    std::function<void()> act;
    // The first visible entry and the row of the bar. Their sum is the entry under the bar, but
    // the name field follows only the arrow keys: after scrolling with "+" to 11 and row 0 the bar
    // is on entry 11 while the field still says "f00.mp".
    int curlist, curfile;
    const char *name; // the name field afterwards
};

class Scrolling : public FileSelector, public ::testing::WithParamInterface<ListScrollCase>
{
};

TEST_P(Scrolling, MovesTheWindowAndTheBar)
{
    const ListScrollCase &c = GetParam();
    for (int i = 0; i < c.entries; i++) {
        char n[16];
        std::snprintf(n, sizeof n, "f%02d.mp", i);
        write_file(dir + "/" + n, "x");
    }
    c.act();
    // Esc makes the result empty, but curlist, curfile and final_string keep what the dialog last
    // had, which is what is compared here.
    esc();
    EXPECT_EQ(frm4_handle(), "");
    EXPECT_EQ(curlist, c.curlist);
    EXPECT_EQ(curfile, c.curfile);
    EXPECT_EQ(final_string, c.name);
}

// With 20 entries and nine rows the window can start at 11 at the latest. Of 30 downs, eight move
// the bar to row 8, eleven scroll, and the other eleven change nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, Scrolling,
    ::testing::Values(ListScrollCase{"eight downs reach row 8", 20, [] { press_key(KEY_DOWN, 8); },
                                     0, 8, "f08.mp"},
                      ListScrollCase{"downs stop with the last entry on row 8", 20,
                                     [] { press_key(KEY_DOWN, 30); }, 11, 8, "f19.mp"},
                      ListScrollCase{"plus stops at 11, bar held on row 0", 20,
                                     [] { click(PLUS_X, PLUS_Y, 14); }, 11, 0, "f00.mp"},
                      ListScrollCase{"plus held with the right button repeats", 20,
                                     [] { hold_right(PLUS_X, PLUS_Y, 30); }, 11, 0, "f00.mp"},
                      ListScrollCase{"minus keeps the bar on row 8", 20,
                                     [] {
                                         // Twelve downs leave the window at 4 with the bar on row
                                         // 8, entry 12. One "-" moves the window to 3, so the bar
                                         // now covers entry 11, while the field keeps "f12.mp".
                                         press_key(KEY_DOWN, 12);
                                         click(MINUS_X, MINUS_Y);
                                     },
                                     3, 8, "f12.mp"},
                      ListScrollCase{"ups scroll back at row 0", 20,
                                     [] {
                                         // From window 4 and row 8, eight ups bring the bar to row
                                         // 0 and the other two scroll the window to 2. The arrow
                                         // keys update the field, hence "f02.mp".
                                         press_key(KEY_DOWN, 12);
                                         press_key(KEY_UP, 10);
                                     },
                                     2, 0, "f02.mp"},
                      ListScrollCase{"five entries: plus does nothing", 5,
                                     [] { click(PLUS_X, PLUS_Y, 3); }, 0, 0, "f00.mp"},
                      ListScrollCase{"five entries: downs stop on row 4", 5,
                                     [] { press_key(KEY_DOWN, 6); }, 0, 4, "f04.mp"},
                      // The wheel: a notch is a line, down as "+", up as "-".
                      ListScrollCase{"wheel down, three notches", 20, [] { wheel(-3); }, 3, 0,
                                     "f00.mp"},
                      ListScrollCase{"wheel down stops at 11", 20,
                                     [] {
                                         // Fifteen notches in all, four more than the eleven lines
                                         // there are to scroll.
                                         wheel(-5);
                                         wheel(-5);
                                         wheel(-5);
                                     },
                                     11, 0, "f00.mp"},
                      ListScrollCase{"wheel up at the top does nothing", 20, [] { wheel(2); }, 0,
                                     0, "f00.mp"},
                      ListScrollCase{"wheel up keeps the bar on row 8", 20,
                                     [] {
                                         press_key(KEY_DOWN, 12);
                                         wheel(1);
                                     },
                                     3, 8, "f12.mp"},
                      ListScrollCase{"five entries: the wheel does nothing", 5,
                                     [] { wheel(-2); }, 0, 0, "f00.mp"}),
    [](const ::testing::TestParamInfo<ListScrollCase> &i) {
        // GoogleTest accepts only letters, digits and underscores in these names, so the index is
        // used rather than the description with its spaces and colons.
        return "case" + std::to_string(i.index);
    });

// --- the name field and the result ----------------------------------------

struct NameCase {
    const char *what;
    // Queues the whole input, including the key or click that ends the dialog; without one
    // frm4_handle() would run out of script and throw.
    std::function<void()> act;
    const char *result;
};

class NameField : public FileSelector, public ::testing::WithParamInterface<NameCase>
{
};

TEST_P(NameField, GivesTheResult)
{
    // The directory comes first in the list, so the field opens with "sub". That is why the cases
    // below begin with three backspaces when they want an empty field.
    mkdirs({"sub"});
    files({"x.mp"});
    GetParam().act();
    EXPECT_EQ(frm4_handle(), GetParam().result) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Cases, NameField,
                         ::testing::Values(NameCase{"Okay at once gives the first listed name",
                                                    [] { click(350, 147); }, "sub"},
                                           NameCase{"Enter likewise", [] { enter(); }, "sub"},
                                           NameCase{"a 13th character is dropped",
                                                    [] {
                                                        // A field of 12 characters is just enough for a DOS
                                                        // name of eight, a dot and three. Of the thirteen
                                                        // letters typed, "M" is the one that is lost.
                                                        script::type("\b\b\bABCDEFGHIJKLM");
                                                        enter();
                                                    },
                                                    "ABCDEFGHIJKL"},
                                           NameCase{"space is never taken",
                                                    [] {
                                                        script::type("\b\b\bA B");
                                                        enter();
                                                    },
                                                    "AB"},
                                           NameCase{"backspace on an empty field does nothing",
                                                    [] {
                                                        // Three backspaces empty the field and two more find
                                                        // nothing to erase; the "Q" after them shows that
                                                        // the length did not go below zero.
                                                        script::type("\b\b\b\b\bQ");
                                                        enter();
                                                    },
                                                    "Q"},
                                           NameCase{"an erased field gives nothing",
                                                    [] {
                                                        script::type("\b\b\b");
                                                        enter();
                                                    },
                                                    ""},
                                           NameCase{"a drive, a colon and a name pass unchanged",
                                                    [] {
                                                        script::type("\b\b\bD:NOTES.MP");
                                                        enter();
                                                    },
                                                    "D:NOTES.MP"},
                                           NameCase{"Cncl gives nothing after typing",
                                                    [] {
                                                        script::type("abc");
                                                        click(350, 167);
                                                    },
                                                    ""},
                                           NameCase{"Esc likewise",
                                                    [] {
                                                        script::type("abc");
                                                        esc();
                                                    },
                                                    ""},
                                           NameCase{"F1 starts again with an empty field",
                                                    [] {
                                                        // The help page takes the first Enter. The second
                                                        // confirms the field, which F1 has emptied, so the
                                                        // result is empty and not "sub".
                                                        press_key(KEY_F1);
                                                        enter(); // closes the help page
                                                        enter();
                                                    },
                                                    ""}),
                         [](const ::testing::TestParamInfo<NameCase> &i) {
                             return "case" + std::to_string(i.index);
                         });

// F1 starts the dialog's state again with the first entry selected: the list
// must show that bar, not the one of the row chosen before the help.
TEST_F(FileSelector, AfterHelpTheListShowsTheFirstEntrySelected)
{
    files({"a.mp", "b.mp", "c.mp", "d.mp", "e.mp"});
    open();
    script::wait(10);
    passes();
    // The reference picture, taken of the newly opened dialog with its first entry selected.
    BITMAP *fresh = create_bitmap_ex(8, 640, 480);
    blit(vscreen, fresh, 0, 0, 0, 0, 640, 480);
    press_key(KEY_DOWN, 3);
    press_key(KEY_F1);
    esc(); // closes the help page
    script::wait(10);
    passes();
    // The sum is the index of the selected entry, so 0 means the window is at the top and the bar
    // on row 0.
    EXPECT_EQ(curlist + curfile, 0);
    int diff = 0;
    for (int y = 70; y < 250; y++)
        for (int x = 195; x < 380; x++)
            if (x < 200 || x > 299 || y < 75 || y > 90) // the name field aside
                diff += px(x, y) != getpixel(fresh, x, y);
    EXPECT_EQ(diff, 0) << "the list still shows the old selection";
    destroy_bitmap(fresh);
}

// F1 empties the name buffer; the field must show that, not the old text with
// the new typing over it.
TEST_F(FileSelector, AfterHelpTheFieldShowsTheNameItWillReturn)
{
    mkdirs({"sub"});
    open();
    // Empties the field of "sub" and types a longer name than the one that comes later, so that
    // any old letters left on screen would stick out to the right of the "R".
    script::type("\b\b\bQQ.MP");
    script::wait(10);
    passes();
    BITMAP *before = create_bitmap_ex(8, 640, 480);
    blit(vscreen, before, 0, 0, 0, 0, 640, 480);
    press_key(KEY_F1);
    esc(); // closes the help page
    script::type("R");
    script::wait(10);
    passes();
    EXPECT_EQ(final_string, "R");
    // Draws the expected field on a bitmap of its own with the same box and font, and compares it
    // pixel by pixel. The bitmap is cleared first because a new one has undefined contents.
    BITMAP *want = create_bitmap_ex(8, 640, 480);
    clear_to_color(want, 0);
    spec_drawbox_down(200, 75, 299, 90, "", want);
    // A background of -1 draws only the letter's own pixels and leaves the face of the box around
    // it.
    textout_ex(want, font, "R", 203, 80, BLACK_COLOR, -1);
    int diff = 0;
    for (int y = 75; y <= 90; y++)
        for (int x = 200; x <= 299; x++)
            diff += px(x, y) != getpixel(want, x, y);
    EXPECT_EQ(diff, 0) << "the name field shows more than R";
    destroy_bitmap(want);

    // Outside the field the picture is as it was before the help, and so is
    // the pointer range.
    diff = 0;
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++)
            if (x < 200 || x > 299 || y < 75 || y > 90)
                diff += px(x, y) != getpixel(before, x, y);
    EXPECT_EQ(diff, 0);
    destroy_bitmap(before);
    // The help page must leave the pointer confined to the dialog again, in the same rectangle as
    // when it opened.
    int range[4] = {mouserange_x1, mouserange_y1, mouserange_x2, mouserange_y2};
    EXPECT_EQ(std::vector<int>(range, range + 4), (std::vector<int>{195, 70, 375, 245}));
    enter();
    // Runs passes until the dialog reports an end. The check of the remaining steps makes a dialog
    // that never ends fail the expectation below rather than throw.
    int r = 0;
    while (r == 0 && script::steps_left() > 0)
        r = frm4_pass();
    EXPECT_EQ(r, 1);
    EXPECT_EQ(filename, "R");
}

TEST_F(FileSelector, TypedDriveNameOpensOnThatDrive)
{
    write_file(ddir + "/notes.mp", "n");
    // Nothing in the directory matches, so the field starts as "No Files" and takes eight
    // backspaces to empty.
    script::type("\b\b\b\b\b\b\b\bD:NOTES.MP");
    enter();
    std::string name = frm4_handle();
    EXPECT_EQ(name, "D:NOTES.MP");
    // The name typed in capitals leads to the file in small letters under the root of D:, although
    // C: stayed current while it was typed.
    EXPECT_EQ(dos_resolve(name), ddir + "/notes.mp");
}

// --- moving through directories -------------------------------------------

struct MoveCase {
    const char *what;
    std::function<void()> act;
    const char *where; // below the test directory
    // What the final Enter returns: the name selected where the user ended up, which after a
    // change of directory is the first one listed there.
    const char *result;
};

class Moving : public FileSelector, public ::testing::WithParamInterface<MoveCase>
{
};

TEST_P(Moving, LeavesTheDirectoryWhereTheUserWent)
{
    // The rows are 0 "asub", 1 "bsub" and 2 "x.mp"; row 3 is empty. Each directory holds one entry
    // of its own, so the result also tells which one was read.
    mkdirs({"asub", "bsub/deep"});
    files({"x.mp", "asub/in.mp"});
    GetParam().act();
    enter();
    EXPECT_EQ(frm4_handle(), GetParam().result) << GetParam().what;
    std::string want = dir + GetParam().where;
    // The process and the DOS layer each have a notion of the current directory. Both must agree,
    // or a returned bare name would be looked up in the wrong place.
    EXPECT_EQ(cwd(), want);
    EXPECT_EQ(dos_getcwd_native(), want);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Moving,
    ::testing::Values(
        MoveCase{"a click on the selected directory enters it", [] { click_row(0); }, "/asub",
                 "in.mp"},
        MoveCase{"a click on another row only selects it", [] { click_row(1); }, "", "bsub"},
        MoveCase{"a second click enters it", [] { click_row(1, 2); }, "/bsub", "deep"},
        MoveCase{"a second click on a file does nothing", [] { click_row(2, 2); }, "", "x.mp"},
        MoveCase{"a click below the last entry does nothing", [] { click_row(3); }, "", "asub"},
        MoveCase{"down and right enter",
                 [] {
                     // Down selects "bsub" and fills the field with its name; Right then enters
                     // the selected directory, as a second click would.
                     press_key(KEY_DOWN);
                     press_key(KEY_RIGHT);
                 },
                 "/bsub", "deep"},
        MoveCase{"right then left come back",
                 [] {
                     press_key(KEY_RIGHT);
                     press_key(KEY_LEFT);
                 },
                 "", "asub"},
        MoveCase{"the parent button",
                 [] {
                     // Enters "asub" first, then clicks the "..\" button. The last case of the
                     // table clicks it at the root of C:, where there is nowhere higher to go.
                     click_row(0);
                     click(345, 122);
                 },
                 "", "asub"},
        MoveCase{"the parent of the root is the root", [] { click(345, 122); }, "", "asub"}),
    [](const ::testing::TestParamInfo<MoveCase> &i) { return "case" + std::to_string(i.index); });

TEST_F(FileSelector, ReturnedNameOpensInTheNavigatedDirectory)
{
    mkdirs({"asub"});
    // The content differs from the "x" that files() writes, so reading "inner" through the bare
    // name shows that "asub" was left as the current directory.
    write_file(dir + "/asub/in.mp", "inner");
    click_row(0);
    enter();
    std::string name = frm4_handle();
    EXPECT_EQ(read_file(name), "inner");
}

// Typed into the field, then a click on the selected directory: the change
// goes by the typed name.
struct TypedCase {
    const char *typed;
    const char *where;
};

class TypedDirectory : public FileSelector, public ::testing::WithParamInterface<TypedCase>
{
};

TEST_P(TypedDirectory, ChangesByTheTypedName)
{
    mkdirs({"top/deeper", "other"});
    files({"top/x.mp"});
    // Starts one level below the root of C:, so that "\" and "..\other" have somewhere to lead.
    // The first entry there is "deeper", hence the six backspaces.
    roots("", ddir, "", dir + "/top");
    script::type("\b\b\b\b\b\b");
    script::type(GetParam().typed);
    // Row 0 is already selected, so the click means "enter". The field no longer says "deeper"
    // unless that was typed again, and the field decides.
    click_row(0);
    enter();
    frm4_handle();
    EXPECT_EQ(cwd(), dir + GetParam().where) << GetParam().typed;
    // Holds for all the cases, "D:" included: a drive typed into the field does not change the
    // current drive in this way.
    EXPECT_EQ(dos_getdrive(), 3);
}

// "nothere" does not exist and "x.mp" is a file, so neither can be entered and the dialog stays in
// "top". An empty path stands for the root of C: itself.
INSTANTIATE_TEST_SUITE_P(Cases, TypedDirectory,
                         ::testing::Values(TypedCase{"deeper", "/top/deeper"},
                                           TypedCase{"nothere", "/top"}, TypedCase{"x.mp", "/top"},
                                           TypedCase{"D:", "/top"}, TypedCase{"\\", ""},
                                           TypedCase{"..\\other", "/other"}),
                         [](const ::testing::TestParamInfo<TypedCase> &i) {
                             return "case" + std::to_string(i.index);
                         });

// --- drives ----------------------------------------------------------------

struct DriveCase {
    const char *what;
    int c, d, e; // the flags
    bool a_root, e_root;
    int x, y;  // the button clicked
    // Drives count from 1 for A:, so C: is 3, D: is 4 and E: is 5. A result of 3 means the click
    // changed nothing.
    int drive; // current afterwards
};

class Drives : public FileSelector, public ::testing::WithParamInterface<DriveCase>
{
};

TEST_P(Drives, ChangeOnlyThroughOfferedButtons)
{
    const DriveCase &c = GetParam();
    std::string adir = make_temp_dir(), edir = make_temp_dir();
    // The files "floppy.mp" and "here.mp" each lie on one drive only, so the name returned shows
    // whose directory was listed.
    write_file(adir + "/floppy.mp", "a");
    roots(adir, ddir, c.e_root ? edir : "", dir);
    // Removed only after roots() has registered it, so the drive is known but can no longer be
    // entered. The dialog must then stay on C:.
    if (!c.a_root)
        fs::remove_all(adir); // a drive whose root went away
    files({"here.mp"});
    C_DRIVE = c.c;
    D_DRIVE = c.d;
    E_DRIVE = c.e;
    click(c.x, c.y);
    enter();
    std::string name = frm4_handle();
    EXPECT_EQ(dos_getdrive(), c.drive) << c.what;
    if (c.drive == 3) {
        EXPECT_EQ(name, "here.mp");
    }
    if (c.drive == 1) {
        EXPECT_EQ(name, "floppy.mp");
    }
    std::error_code ec;
    fs::remove_all(adir, ec);
    fs::remove_all(edir, ec);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Drives,
    ::testing::Values(DriveCase{"A: is always offered", 0, 0, 0, true, true, 210, 232, 1},
                      DriveCase{"D: not offered", -1, 0, 0, true, true, 260, 232, 3},
                      DriveCase{"E: not offered", -1, 0, 0, true, true, 285, 232, 3},
                      DriveCase{"D: offered", -1, -1, 0, true, true, 260, 232, 4},
                      DriveCase{"E: offered", -1, 0, -1, true, true, 285, 232, 5},
                      DriveCase{"A: whose root is gone", -1, 0, 0, false, true, 210, 232, 3},
                      DriveCase{"E: without a root", -1, 0, -1, true, false, 285, 232, 3}),
    [](const ::testing::TestParamInfo<DriveCase> &i) { return "case" + std::to_string(i.index); });

// --- names that need aliases ----------------------------------------------

TEST_F(FileSelector, LongAndOddNamesAreListedAndReachedByTheirAliases)
{
    mkdirs({"My Documents"});
    // The aliases drop the space and the two bytes of the accented letter, and cut what is too
    // long to six characters before "~1": "levelone_long" becomes "LEVELO~1".
    files({"my map.mp", "caf\xc3\xa9.mp", "levelone_long.mp", "My Documents/in.mp"});
    // Row 0 is the directory, so two downs pass "CAF~1.MP" and stop on "LEVELO~1.MP".
    press_key(KEY_DOWN, 2);
    enter();
    std::string name = frm4_handle();
    EXPECT_EQ(names(),
              (std::vector<std::string>{"MYDOCU~1", "CAF~1.MP", "LEVELO~1.MP", "MYMAP~1.MP"}));
    EXPECT_EQ(name, "LEVELO~1.MP");
    EXPECT_EQ(dos_resolve(name), dir + "/levelone_long.mp");

    // A second run of the dialog starts with the first entry selected again, so one click enters
    // "MYDOCU~1". The current directory is then the one with the real, long name.
    click_row(0);
    enter();
    EXPECT_EQ(frm4_handle(), "in.mp");
    EXPECT_EQ(cwd(), dir + "/My Documents");
}

// --- the file system changing under the dialog -----------------------------

struct ChangeCase {
    const char *what;
    // Receives the directory as an argument because the table is built before the test has made
    // one.
    std::function<void(const std::string &dir)> change;
    std::vector<std::string> listed; // afterwards
};

class Vanishing : public FileSelector, public ::testing::WithParamInterface<ChangeCase>
{
};

// The first listed directory is selected; it changes, then is clicked.
TEST_P(Vanishing, ClickOnADirectoryThatCannotBeEnteredStaysAndReReads)
{
    const ChangeCase &c = GetParam();
    mkdirs({"sub", "target", "zzz"});
    files({"x.mp"});
    // "link" sorts before "sub", "target" and "zzz", so the link is the entry selected on opening
    // and the one the click tries to enter.
    symlink((dir + "/target").c_str(), (dir + "/link").c_str());
    open();
    ASSERT_EQ(final_string, "link");
    // The change happens after the list was read, so the screen still shows "link" when row 0 is
    // clicked.
    c.change(dir);
    click_row(0);
    passes();
    EXPECT_EQ(names(), c.listed) << c.what;
    EXPECT_EQ(cwd(), dir);
    EXPECT_EQ(final_string, c.listed[0]);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Vanishing,
    ::testing::Values(ChangeCase{"a link whose directory was removed",
                                 [](const std::string &d) { fs::remove(d + "/target"); },
                                 {"sub", "zzz", "x.mp"}},
                      ChangeCase{"a link now pointing at a file",
                                 [](const std::string &d) {
                                     // The new "target" is a plain file that does not fit "*.mp",
                                     // and so is what the link now leads to; both drop out of the
                                     // list.
                                     fs::remove(d + "/target");
                                     write_file(d + "/target", "not a directory");
                                 },
                                 {"sub", "zzz", "x.mp"}},
                      ChangeCase{"the link itself removed",
                                 [](const std::string &d) { fs::remove(d + "/link"); },
                                 {"sub", "target", "zzz", "x.mp"}}),
    [](const ::testing::TestParamInfo<ChangeCase> &i) { return "case" + std::to_string(i.index); });

TEST_F(FileSelector, CurrentDirectoryRemovedListsWhereTheDriveFellBackTo)
{
    mkdirs({"a/b"});
    files({"top.mp"});
    // Starts two levels down in an empty directory, so that removing "a" takes away both the
    // current directory and its parent.
    roots("", ddir, "", dir + "/a/b");
    open();
    EXPECT_EQ(final_string, "No Files");
    fs::remove_all(dir + "/a");
    // Any input that makes the dialog read the directory again would do. With "a" gone the drive
    // falls back to its root, and "top.mp" is all that is left to list there.
    press_key(KEY_DOWN);
    passes();
    EXPECT_EQ(names(), std::vector<std::string>{"top.mp"});
    EXPECT_EQ(cwd(), dir);
}

TEST_F(FileSelector, ListThatShrankKeepsTheSelectionOnAnEntry)
{
    // Counting from 10 keeps all names at two digits, so they sort as f10 to f29.
    for (int i = 0; i < 20; i++)
        write_file(dir + "/f" + std::to_string(10 + i) + ".mp", "x");
    open();
    press_key(KEY_DOWN, 30);
    passes();
    ASSERT_EQ(curlist, 11);
    // Leaves f10, f11 and f12 while the selection stands on entry 19. Moving up alone would give
    // entry 18, which no longer exists, so the window goes back to 0 and the bar to the last
    // entry, on row 2.
    for (int i = 3; i < 20; i++)
        fs::remove(dir + "/f" + std::to_string(10 + i) + ".mp");
    press_key(KEY_UP);
    passes();
    EXPECT_EQ(numfiles, 3);
    EXPECT_EQ(curlist, 0);
    EXPECT_EQ(curfile, 2);
    EXPECT_EQ(final_string, "f12.mp");
}
