// The cell attribute editor opened from the map screen: flags, values and the
// string as the cell and the map file hold them, the tile steps with the map
// screen's current-tile panel, and the key that ends an entry acting once.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "map_screen_fixture.h"
#include "model/files.h"
#include "screens/frm7.h"
#include "ui/func.h"

namespace
{

// The two differ on purpose for the checks: a mix-up of column and row reads or writes another
// cell and shows up as a failure.
const int COL = 3, ROW = 2; // the cell every test edits

// Only adds frames to the script. Nothing is played until run() is called, so the helpers below
// can be queued one after another, and each input gets six frames to take effect before the next.
void settle()
{
    script::wait(6);
}
void press(int scancode, int times = 1)
{
    // Each tap gets its own pause, so three presses reach the editor as three separate key
    // strokes.
    for (int i = 0; i < times; i++) {
        script::tap(scancode);
        settle();
    }
}
void click(int x, int y)
{
    script::click(x, y);
    settle();
}
void open_editor()
{
    press(KEY_A);
}
void click_done()
{
    click(185, 152);
}
void click_value()
{
    click(280, 187);
}
void click_string()
{
    click(300, 207);
}
void click_flag(int n)
{
    // The letters stand in two rows of 13, 12 pixels apart, and the + 3 puts the click inside the
    // letter. Flag 20: 19 % 13 = 6, so x = 280 + 72 + 3 = 355, and y = 168 in the second row.
    click(280 + 12 * ((n - 1) % 13) + 3, (n <= 13 ? 150 : 165) + 3);
}

// The bytes of the edited cell's record in the map file.
std::vector<uint8_t> record()
{
    std::vector<uint8_t> file = map_encode();
    // Records follow the header column by column, each column holding mapsize_y cells. With a
    // height of 64, cell (3, 2) is record 3 * 64 + 2 = 194. The multiplication by the record size
    // is done in size_t.
    size_t at = MAP_HEADER_SIZE + size_t(MAP_RECORD_SIZE) * (COL * mapsize_y + ROW);
    return std::vector<uint8_t>(file.begin() + at, file.begin() + at + MAP_RECORD_SIZE);
}

// Both corners belong to the area counted.
int count(int x1, int y1, int x2, int y2, int colour)
{
    int n = 0;
    for (int y = y1; y <= y2; y++)
        for (int x = x1; x <= x2; x++)
            n += getpixel(vscreen, x, y) == colour;
    return n;
}

// Pixels of flag n's letter in the highlight colour.
int lit(int n)
{
    // The same layout as in click_flag: flag 13 ends the first row at x = 424, flag 14 starts the
    // second at x = 280. A letter is 8 pixels wide in a step of 12, so the count never takes in a
    // neighbour.
    int x = 280 + 12 * ((n - 1) % 13), y = n <= 13 ? 150 : 165;
    return count(x, y, x + 7, y + 7, LIGHT_COLOR);
}

class CellEditor : public MapScreenTest
{
  protected:
    // The cell is selected before the redraw, so the screen already shows the selection when a
    // test takes its picture of it. The pointer waits at (100, 300), outside the editor's range of
    // 160..460 by 140..220, so a test can tell whether closing puts it back.
    void SetUp() override
    {
        MapScreenTest::SetUp();
        xchosen = COL;
        ychosen = ROW;
        frm1_redraw();
        script::move(100, 300);
        script::wait(1);
    }
    void TearDown() override
    {
        frm7_close(); // when a script ran out with the editor open
        MapScreenTest::TearDown();
    }
    MapCell &cell() { return mapinfo[COL][ROW]; }
    // The editor holds the saved screen area for as long as it is open, which makes this the test
    // for being open.
    bool open() const { return frm7_bg.held(); }
};

TEST_F(CellEditor, OpensOnFlagOneAndPutsTheMapScreenBack)
{
    current_flag = 9; // from an earlier opening
    // Taken before run(), so this is the map screen alone. The second half compares the whole
    // screen with it after the editor has closed.
    BITMAP *before = create_bitmap_ex(8, 640, 480);
    blit(vscreen, before, 0, 0, 0, 0, 640, 480);
    open_editor();
    run();
    ASSERT_TRUE(open());
    EXPECT_EQ(current_flag, 1);
    EXPECT_GT(lit(1), 0);
    EXPECT_EQ(lit(2), 0);
    int x1, y1, x2, y2;
    script::pointer_range(x1, y1, x2, y2);
    EXPECT_EQ((std::vector<int>{x1, y1, x2, y2}), (std::vector<int>{160, 140, 460, 220}));
    // Closed by hand, since the script ended with the editor open; the redraw then gives the
    // second half a plain map screen to start from.
    frm7_close();
    frm1_redraw();

    script::reset();
    script::move(100, 300);
    open_editor();
    click_done();
    run();
    EXPECT_FALSE(open());
    int diff = 0;
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++)
            diff += getpixel(vscreen, x, y) != getpixel(before, x, y);
    EXPECT_EQ(diff, 0);
    EXPECT_EQ(script::pointer_x(), 100);
    EXPECT_EQ(script::pointer_y(), 300);
    destroy_bitmap(before);
}

TEST_F(CellEditor, CellMenuItemTwoOpensTheEditor)
{
    // Right click on the cell, then the menu's second item.
    int cx = xvalue + COL * (tilesize_x + grid) + 5, cy = yvalue + ROW * (tilesize_y + grid) + 5;
    script::move(cx, cy);
    script::press(2);
    script::wait(2);
    script::release(2);
    settle();
    press(KEY_DOWN);
    press(KEY_ENTER);
    // Space makes flag 1 a capital only if the editor has the input, so the flag checked below
    // shows both that the second item opened it and that it edits the cell under the click.
    press(KEY_SPACE);
    run();
    ASSERT_TRUE(open());
    EXPECT_EQ(cell().flag[0], 'A');
}

TEST_F(CellEditor, SpaceAndClicksToggleFlagsAndTheFileKeepsThem)
{
    open_editor();
    press(KEY_SPACE); // flag 1: 'A'
    click_flag(5);    // flag 5 selected and 'E'
    click_flag(20);   // flag 20: 'T'
    click_flag(20);   // and back
    // A click selects the flag as well as toggling it, so Space acts on flag 20. Three toggles in
    // all take it from 't' to 'T', back to 't' and to 'T' again.
    press(KEY_SPACE); // flag 20 again: 'T'
    click_done();
    run();
    EXPECT_FALSE(open());
    std::vector<uint8_t> r = record();
    std::string flags(r.begin() + MAP_REC_FLAGS, r.begin() + MAP_REC_FLAGS + NUM_FLAGS);
    EXPECT_EQ(flags, "AbcdEfghijklmnopqrsTuvwxyz");
    EXPECT_EQ(current_flag, 20);
}

TEST(CellEditorCase, ToggleSwapsLettersOnlyWhateverTheByte)
{
    // '@', '[' and '{' are the direct neighbours of 'A', 'Z' and 'z' in ASCII and catch a range
    // that is one too wide. The last two bytes are negative where char is signed.
    const struct {
        char in, out;
    } cases[] = {{'c', 'C'},   {'C', 'c'},       {'a', 'A'},      {'Z', 'z'},
                 {'5', '5'},   {'@', '@'},       {'[', '['},      {'{', '{'},
                 {'\0', '\0'}, {'\xe9', '\xe9'}, {'\xff', '\xff'}};
    for (const auto &c : cases)
        EXPECT_EQ(frm7_togglecase(c.in), c.out) << int(static_cast<unsigned char>(c.in));
}

struct MoveCase {
    const char *what;
    std::vector<int> keys;
    int flag;
};

class CellEditorMoves : public CellEditor, public ::testing::WithParamInterface<MoveCase>
{
};

TEST_P(CellEditorMoves, SelectsTheFlag)
{
    open_editor();
    for (int k : GetParam().keys)
        press(k);
    run();
    ASSERT_TRUE(open());
    EXPECT_EQ(current_flag, GetParam().flag);
    EXPECT_GT(lit(GetParam().flag), 0);
    // The other 25 letters must be plain, which catches an old highlight left behind by a move.
    for (int n = 1; n <= NUM_FLAGS; n++) {
        if (n != GetParam().flag) {
            EXPECT_EQ(lit(n), 0) << "flag " << n;
        }
    }
}

// Builds a key list of n times key followed by the keys in then. Starting from flag 1, 13 times
// Right ends on flag 14.
std::vector<int> repeat(int key, int n, std::vector<int> then = {})
{
    std::vector<int> keys(n, key);
    keys.insert(keys.end(), then.begin(), then.end());
    return keys;
}

// Left and Right wrap around all 26 flags, while Up and Down move by 13 and stay put when there is
// no such flag: 5 - 13 and 14 + 13 are both outside 1..26. Tests are named by index because
// GoogleTest allows no spaces in a parameter name.
INSTANTIATE_TEST_SUITE_P(
    Cases, CellEditorMoves,
    ::testing::Values(MoveCase{"left at 1 wraps to 26", {KEY_LEFT}, 26},
                      MoveCase{"right at 26 wraps to 1", {KEY_LEFT, KEY_RIGHT}, 1},
                      MoveCase{"up at 14 gives 1", repeat(KEY_RIGHT, 13, {KEY_UP}), 1},
                      MoveCase{"down at 13 gives 26", repeat(KEY_RIGHT, 12, {KEY_DOWN}), 26},
                      MoveCase{"up at 5 stays", repeat(KEY_RIGHT, 4, {KEY_UP}), 5},
                      MoveCase{"down at 14 stays", repeat(KEY_RIGHT, 13, {KEY_DOWN}), 14}),
    [](const ::testing::TestParamInfo<MoveCase> &i) { return "case" + std::to_string(i.index); });

// Shared by the value and the string tests; each reads only its own expected member, and the other
// is filled with 0 or nullptr.
struct EntryCase {
    const char *what;
    std::string typed;
    int value;        // the value stored (77 before)
    const char *text; // the string stored ("OLD" before)
};

class CellEditorValues : public CellEditor, public ::testing::WithParamInterface<EntryCase>
{
};

// Value #3, so the label's number and the value's index must agree.
TEST_P(CellEditorValues, TypedIntoTheField)
{
    // A start value other than 0 tells an entry that was kept from one that stored zero.
    cell().value[2] = 77;
    open_editor();
    press(KEY_RIGHT, 2);
    click_value();
    script::type(GetParam().typed);
    settle();
    run();
    ASSERT_TRUE(open());
    EXPECT_EQ(cell().value[2], GetParam().value);
    char shown[16];
    std::snprintf(shown, sizeof shown, "%d", GetParam().value);
    // The whole field is compared, not just the digits, so remains of a longer number or of the
    // entry's cursor would count as differences.
    BITMAP *expect = create_bitmap_ex(8, 53, 10);
    clear_to_color(expect, MEDIUM_COLOR);
    textout_ex(expect, font, shown, 0, 2, BLACK_COLOR, -1);
    int diff = 0;
    for (int y = 0; y < 10; y++)
        for (int x = 0; x < 53; x++)
            diff += getpixel(vscreen, 255 + x, 183 + y) != getpixel(expect, x, y);
    EXPECT_EQ(diff, 0) << "the field shows " << shown;
    destroy_bitmap(expect);
}

// The field takes five digits and the result is limited to 32767: "123456" stops at 12345, which
// is in range, while 99999 is cut down. A refused character does not end the entry, so "-5" stores
// 5.
INSTANTIATE_TEST_SUITE_P(
    Cases, CellEditorValues,
    ::testing::Values(EntryCase{"in range", "123\r", 123, nullptr},
                      EntryCase{"zero", "0\r", 0, nullptr},
                      EntryCase{"above the limit", "40000\r", 32767, nullptr},
                      EntryCase{"the most digits", "99999\r", 32767, nullptr},
                      EntryCase{"a sixth digit is refused", "123456\r", 12345, nullptr},
                      EntryCase{"a minus sign is not taken", "-5\r", 5, nullptr},
                      EntryCase{"Enter alone keeps the value", "\r", 77, nullptr},
                      EntryCase{"Esc keeps the value", "12\x1b", 77, nullptr}),
    [](const ::testing::TestParamInfo<EntryCase> &i) { return "case" + std::to_string(i.index); });

TEST_F(CellEditor, ValueAbove255AsksWhenTheMapIsSaved)
{
    open_editor();
    click_value();
    script::type("300\r");
    settle();
    click_done();
    run();
    EXPECT_EQ(cell().value[0], 300); // the cell keeps it; the file cannot
    EXPECT_TRUE(map_has_numbers_above_255());
}

class CellEditorStrings : public CellEditor, public ::testing::WithParamInterface<EntryCase>
{
};

TEST_P(CellEditorStrings, TypedIntoTheFieldAndTheFile)
{
    std::strcpy(cell().string, "OLD");
    open_editor();
    click_string();
    script::type(GetParam().typed);
    settle();
    click_done();
    run();
    EXPECT_FALSE(open());
    EXPECT_STREQ(cell().string, GetParam().text);
    EXPECT_STREQ(frm7_string, GetParam().text); // the field's caption
    std::vector<uint8_t> r = record();
    std::string bytes(r.begin() + MAP_REC_STRING, r.begin() + MAP_REC_STRING + 12);
    std::string expect(GetParam().text);
    // Pads the expected text with zero bytes to the full field, so leftovers behind a short string
    // are caught: "OLD" must be followed by nine zeros. Twelve characters fill the field with no
    // terminator.
    expect.resize(12, '\0');
    EXPECT_EQ(bytes, expect);
}

// Unlike in the value field, Enter alone does not keep what was there: the cell then holds the
// literal text "(null)", in memory and in the file.
INSTANTIATE_TEST_SUITE_P(
    Cases, CellEditorStrings,
    ::testing::Values(EntryCase{"twelve characters", "ABCDEFGHIJKL\r", 0, "ABCDEFGHIJKL"},
                      EntryCase{"a thirteenth is refused", "ABCDEFGHIJKLM\r", 0, "ABCDEFGHIJKL"},
                      EntryCase{"spaces and punctuation", "door: a-1\r", 0, "door: a-1"},
                      EntryCase{"Enter alone empties it", "\r", 0, "(null)"},
                      EntryCase{"Esc keeps the old string", "xy\x1b", 0, "OLD"}),
    [](const ::testing::TestParamInfo<EntryCase> &i) { return "case" + std::to_string(i.index); });

TEST_F(CellEditor, StringFieldShowsTheStoredStringAfterEntry)
{
    open_editor();
    click_string();
    script::type("gate\r");
    settle();
    run();
    ASSERT_TRUE(open());
    BITMAP *expect = create_bitmap_ex(8, 640, 480);
    clear_to_color(expect, 0);
    // Drawn at the same coordinates as on the screen, so the two bitmaps can be compared pixel for
    // pixel over the box alone.
    spec_drawbox_up(250, 200, 365, 215, "gate", expect);
    int diff = 0;
    for (int y = 200; y <= 215; y++)
        for (int x = 250; x <= 365; x++)
            diff += getpixel(vscreen, x, y) != getpixel(expect, x, y);
    EXPECT_EQ(diff, 0);
    destroy_bitmap(expect);
}

// The key that ends an entry stays down for a while after readkey has it; the
// editor must not take it again as its own Enter or Esc.
struct HeldCase {
    const char *what;
    std::function<void()> field;
    const char *typed;
    // Kept apart from the typed text so that the test can hold it down for 20 frames instead of
    // tapping it.
    int ending_key;
};

class CellEditorHeldKey : public CellEditor, public ::testing::WithParamInterface<HeldCase>
{
};

TEST_P(CellEditorHeldKey, EndsTheEntryOnly)
{
    open_editor();
    GetParam().field();
    script::type(GetParam().typed);
    script::key_down(GetParam().ending_key, GetParam().ending_key == KEY_ESC ? 27 : 13);
    script::wait(20);
    script::key_up(GetParam().ending_key);
    settle();
    run();
    EXPECT_TRUE(open());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CellEditorHeldKey,
    ::testing::Values(HeldCase{"Enter after a value", click_value, "42", KEY_ENTER},
                      HeldCase{"Esc in a value", click_value, "42", KEY_ESC},
                      HeldCase{"Enter after a string", click_string, "abc", KEY_ENTER},
                      HeldCase{"Esc in a string", click_string, "abc", KEY_ESC}),
    [](const ::testing::TestParamInfo<HeldCase> &i) { return "case" + std::to_string(i.index); });

class CellEditorTiles : public CellEditor
{
  protected:
    void SetUp() override
    {
        CellEditor::SetUp();
        // The images exist before numtiles is raised to count them. Each tile is then filled with
        // one colour, 11, 12 or 13, so a single pixel of the panel tells which tile is shown.
        for (int t = 2; t <= 3; t++)
            tile_array[t] = new_tile();
        numtiles = 3;
        for (int t = 1; t <= 3; t++)
            std::memset(tile_array[t], 10 + t, size_t(tilesize_x) * tilesize_y);
        frm1_redraw();
    }
    // The middle of the current-tile panel's tile (32 x 32 tiles).
    static int panel_pixel() { return getpixel(vscreen, 590 - 16 + 10, 415 - 16 + 10); }
};

TEST_F(CellEditorTiles, KeypadStepsTheTileAndThePanelFollows)
{
    // The tile carries over from one step to the next, so the order matters: 1 stays at the lower
    // end, then 2, then three presses stop at 3, back to 2, and four presses stop at 1.
    const struct {
        int key, times, tile;
    } steps[] = {{KEY_MINUS_PAD, 1, 1},
                 {KEY_PLUS_PAD, 1, 2},
                 {KEY_PLUS_PAD, 3, 3},
                 {KEY_MINUS_PAD, 1, 2},
                 {KEY_MINUS_PAD, 4, 1}};
    curtile = 1;
    for (const auto &s : steps) {
        script::reset();
        open_editor();
        press(s.key, s.times);
        run();
        ASSERT_TRUE(open());
        EXPECT_EQ(curtile, s.tile);
        // Read while the editor is still open, so the panel must have been redrawn by the key
        // itself and not by the map screen after closing.
        EXPECT_EQ(panel_pixel(), 10 + s.tile);
        frm7_close();
        frm1_redraw();
    }
}

TEST_F(CellEditorTiles, WithThePanelHiddenTheKeypadDrawsNothing)
{
    current_open = 0;
    // Redraws without the panel before the pixel is sampled, so the value compared is what lies
    // there when it is hidden. The tile must still step to 3.
    frm1_redraw();
    int before = panel_pixel();
    open_editor();
    press(KEY_PLUS_PAD, 2);
    run();
    EXPECT_EQ(curtile, 3);
    EXPECT_EQ(panel_pixel(), before);
}

} // namespace
