// help: the About panel and the help page of every screen. Each page is one
// table of keys and what they do, drawn by help_page over the middle of the
// screen; it puts back what it covered and the caller's pointer range, so the
// calling screen need not repaint. Called on F1 by every screen, and by the map
// screen's Help menu, title bar and / key.
//
// Sections: shared page | About | the seven pages
#include "screens/help.h"

#include <cstring>

#include "model/state.h"
#include "platform/platform.h"
#include "ui/func.h"
#include "ui/saved_area.h"

namespace
{

// One row of a page: keys (or a mouse action) and what they do. No keys: the
// text continues the row above; no text either: a blank row. A heading has
// keys only and starts with '#'.
struct HelpLine {
    const char *keys;
    const char *text;
};

// Every page takes the same place, with "Done" in the same corner; it holds up
// to 40 rows.
const int PAGE_X1 = 10, PAGE_Y1 = 10, PAGE_X2 = 629, PAGE_Y2 = 469;
// The key column starts at x 25 and the text column at x 177. The 152 pixels between them hold 19
// characters of 8 pixels, so a key of 18 characters still leaves a gap. A text of 55 characters
// takes 440 pixels and ends at 617, inside the right edge at 629.
const int KEYS_X = PAGE_X1 + 15, TEXT_X = PAGE_X1 + 167;
// Row i is drawn at PAGE_Y1 + TOP + ROW_H * i, so row 39, the last one allowed, starts at y 426.
// It stays clear of "Done", whose top is at y 449. Raising MAX_ROWS by more than one row would run
// the table into the button.
const int ROW_H = 10, TOP = 26, MAX_ROWS = 40;

// The pointer range and position of the screen beneath, kept while a pop-up of
// this module is in front.
struct SavedPointer {
    // These initialisers read the globals at the moment the object is declared. It must therefore
    // be declared before set_screen_range is called for the pop-up, or it would keep the pop-up's
    // own range.
    int x1 = mouserange_x1, y1 = mouserange_y1, x2 = mouserange_x2, y2 = mouserange_y2;
    int x = plat_mouse_x(), y = plat_mouse_y();

    // The old range is set before the old position, so the pointer is placed while the range it
    // came from is in force again.
    void restore() const
    {
        set_screen_range(x1, y1, x2, y2);
        plat_position_mouse(x, y);
    }
};

// The screen area a pop-up covers, (x1, y1)-(x2, y2), saved with the pointer
// hidden; false when there was no memory for it (the pop-up could not be taken
// away again, so it is not shown).
bool cover(SavedArea &area, int x1, int y1, int x2, int y2)
{
    plat_show_mouse(false);
    area.save(x1, y1, x2 - x1 + 1, y2 - y1 + 1);
    plat_show_mouse(true);
    return area.held();
}

// The covered area back, at a frame's edge.
void uncover(SavedArea &area)
{
    plat_vsync();
    plat_show_mouse(false);
    area.restore();
    plat_show_mouse(true);
}

// Until "Done" is clicked, or Enter or Esc is pressed and released ("Done" is
// shown pressed meanwhile); then the key buffer is emptied.
void wait_for_done(const Widget &done)
{
    // Each pass polls once before the tests, so that they look at fresh input.
    for (;;) {
        plat_poll();
        if (clicked(done) || keyhit(done, KEY_ENTER) || keyhit(done, KEY_ENTER_PAD) ||
            keyhit(done, KEY_ESC))
            break;
    }
    // Drops the key that closed the panel and whatever else was typed meanwhile. Otherwise the
    // calling screen could act on it: an Esc left in the buffer would reach the map screen as a
    // request to quit.
    plat_clear_keybuf();
}

// The background colour -1 makes textout_ex draw the letters alone, so the box beneath shows
// between their strokes.
void text(const char *s, int x, int y, int colour)
{
    textout_ex(vscreen, font, s, x, y, colour, -1);
}

// One page of a screen's help: its title and its rows.
struct HelpPage {
    const char *title;
    const HelpLine *lines;
    int count;
};

template <size_t N> constexpr HelpPage page_of(const char *title, const HelpLine (&lines)[N])
{
    static_assert(N <= MAX_ROWS, "a help page holds at most 40 rows");
    return {title, lines, static_cast<int>(N)};
}

const Widget DONE = {PAGE_X2 - 45, PAGE_Y2 - 20, PAGE_X2 - 5, PAGE_Y2 - 5, "Done"};

// The button that turns to the other page of a two-page help, left of "Done".
Widget turn_button(int to)
{
    return {PAGE_X2 - 115, PAGE_Y2 - 20, PAGE_X2 - 55, PAGE_Y2 - 5, to == 0 ? "Page 1" : "Page 2"};
}

// Page `at` of `count`: the panel, its rows, and a last line that says how to
// leave and, with two pages, how to turn to the other (PgDn to the second,
// PgUp back, or its button).
void draw_page(const HelpPage &page, int at, int count)
{
    drawbox_up(PAGE_X1, PAGE_Y1, PAGE_X2, PAGE_Y2, "");
    drawbox_up(DONE);
    if (count > 1)
        drawbox_up(turn_button(1 - at));
    plat_show_mouse(false);
    text(page.title, PAGE_X1 + 10, PAGE_Y1 + 8, BLIGHT_COLOR);
    hline(vscreen, PAGE_X1 + 10, PAGE_Y1 + 17,
          PAGE_X1 + 10 + 8 * static_cast<int>(std::strlen(page.title)), BLIGHT_COLOR);
    for (int i = 0; i < page.count; i++) {
        int y = PAGE_Y1 + TOP + ROW_H * i;
        const HelpLine &l = page.lines[i];
        if (l.keys && l.keys[0] == '#')
            text(l.keys + 1, KEYS_X, y, BLIGHT_COLOR);
        else if (l.keys)
            text(l.keys, KEYS_X, y, DARK_COLOR);
        if (l.text)
            text(l.text, TEXT_X, y, BLACK_COLOR);
    }
    const char *last = "Enter or Esc: back";
    if (count > 1)
        last = at == 0 ? "PgDn or Page 2: more keys.  Enter or Esc: back"
                       : "PgUp or Page 1: the first page.  Enter or Esc: back";
    text(last, KEYS_X, PAGE_Y2 - 16, DARK_COLOR);
    plat_show_mouse(true);
}

// The pages of one screen's help (one or two), from the first, until "Done" is
// clicked, or Enter or Esc is pressed and released ("Done" is shown pressed
// meanwhile); then the key buffer is emptied and everything is put back.
void help_pages(const HelpPage *pages, int count)
{
    plat_set_context("help"); // the caller takes the front again after it

    SavedPointer pointer;
    SavedArea area;
    if (!cover(area, PAGE_X1, PAGE_Y1, PAGE_X2, PAGE_Y2))
        return; // without a copy the page could not be taken away again

    int at = 0;
    draw_page(pages[0], at, count);
    set_screen_range(PAGE_X1, PAGE_Y1, PAGE_X2, PAGE_Y2);
    plat_position_mouse((PAGE_X1 + PAGE_X2) / 2, (PAGE_Y1 + PAGE_Y2) / 2);
    for (;;) {
        plat_poll();
        if (clicked(DONE) || keyhit(DONE, KEY_ENTER) || keyhit(DONE, KEY_ENTER_PAD) ||
            keyhit(DONE, KEY_ESC))
            break;
        if (count < 2)
            continue;
        const Widget turn = turn_button(1 - at);
        if (clicked(turn) || keyhit(turn, at == 0 ? KEY_PGDN : KEY_PGUP)) {
            at = 1 - at;
            draw_page(pages[at], at, count);
        }
    }
    plat_clear_keybuf();

    uncover(area);
    pointer.restore();
}

template <size_t N> void help_page(const char *title, const HelpLine (&lines)[N])
{
    const HelpPage page = page_of(title, lines);
    help_pages(&page, 1);
}

} // namespace

// --- About -----------------------------------------------------------------

namespace
{

const char ABOUT_TITLE[] = "Gridloom: A Tile Map Editor";

// Unlike a HelpLine, whose height on the page follows from its index, a row here carries its own
// y, so inserting one means renumbering those below it.
struct AboutRow {
    int y;
    const char *text;
};

// Body rows at x 330, ten pixels apart from y 30, a blank row between
// paragraphs; they skip y 170 and 230, which would touch the indented block.
const AboutRow ABOUT_BODY[] = {
    // clang-format off
    {30, "Gridloom edits the tile maps of"},
    {40, "two-dimensional games: tiles of 256"},
    {50, "colours from 4 x 4 to 64 x 64 pixels,"},
    {60, "maps of up to 192 x 192 cells in ten"},
    {70, "planes, and 26 flags, 26 values and a"},
    {80, "short string for every cell."},
    {100, "Written in C++, it draws every widget"},
    {110, "itself with Allegro's bitmaps, font"},
    {120, "and PCX pictures; SDL2 gives it its"},
    {130, "window, keyboard and mouse on the X"},
    {140, "Window System through Xlib."},
    {160, "Built on:"},
    {240, "F1 on any screen shows its help."},
    {260, "Done, Enter or Esc closes this panel."},
    // clang-format on
};
// The indented block at x 345, y 175 to 225.
const AboutRow ABOUT_BLOCK[] = {
    // clang-format off
    {175, "Allegro 4.4, by Shawn Hargreaves"},
    {185, "  and the Allegro developers"},
    {195, "SDL2, by Sam Lantinga and the"},
    {205, "  SDL developers"},
    {215, "Xlib, from the X.Org Foundation"},
    {225, "GNU C Library, GNU C++ Library"},
    // clang-format on
};

} // namespace

void about()
{
    plat_set_context("about panel");
    SavedPointer pointer;
    SavedArea area;
    if (!cover(area, 320, 0, 639, 479))
        return;

    const Widget done = {590, 455, 630, 470, "Done"};
    drawbox_up(320, 5, 634, 474, "");
    drawbox_up(done);
    set_screen_range(320, 5, 634, 474);
    plat_position_mouse(480, 240);

    plat_show_mouse(false);
    text(ABOUT_TITLE, 325, 10, BLIGHT_COLOR);
    hline(vscreen, 325, 19, 541, BLIGHT_COLOR);
    for (const AboutRow &r : ABOUT_BODY)
        text(r.text, 330, r.y, BLACK_COLOR);
    for (const AboutRow &r : ABOUT_BLOCK)
        text(r.text, 345, r.y, DARK_COLOR);
    plat_show_mouse(true);

    wait_for_done(done);
    uncover(area);
    pointer.restore();
}

// --- the seven pages ---------------------------------------------------------
// Keys are at most 18 characters, texts at most 55: the page is 620 pixels wide.

// The map screen's first page holds the rows of the keys its menus show and
// its key table first had, as they were before later keys filled the page
// (F1 and / on rows of their own again). The keys added since are on the
// second page, named on the first page's last line (PgDn, or "Page 2").
void frm1_help()
{
    static const HelpLine first[] = {
        {"#Mouse", nullptr},
        {"Click a cell", "select it; click it again to paint the current tile"},
        {"Shift + click", "highlight the block from the cursor (up to 24 x 24)"},
        {"Right click", "select the cell and open its menu: Set To Zero or"},
        {nullptr, "Advanced Edit (its flags, values and string)"},
        {"- + < >", "scroll a row or column; the right button held repeats"},
        {"Menu buttons", "File (F), Tiles (T), Misc (M) and Help (H)"},
        {"Title bar", "About Gridloom"},
        {nullptr, nullptr},
        {"#Cursor and view", nullptr},
        {"Arrow keys", "move the cursor within the view"},
        {"PgUp PgDn", "cursor to the top / bottom row of the view"},
        {"Home End", "cursor to the first / last column of the view"},
        {"Keypad - +", "previous / next tile"},
        {"[ ]", "previous / next plane (1 to 10)"},
        {"G", "gap between the cells on or off (Grid)"},
        {"C", "current tile panel on or off (Current)"},
        {nullptr, nullptr},
        {"#Editing", nullptr},
        {"Space", "paint the current tile into the cursor cell or block"},
        {"Z", "no tile in this plane for the cursor cell or block"},
        {"Enter", "the cursor cell's tile becomes the current tile"},
        {"Ctrl + Ins", "copy the highlighted block's tiles in this plane"},
        {"Ins", "paste them at the cursor, into this plane"},
        {"Ctrl + Del", "reset the highlighted cells to their defaults"},
        {nullptr, "(every plane, flags, values and string; asks first)"},
        {"A", "the cursor cell's flags, values and string"},
        {nullptr, nullptr},
        {"#Screens and files", nullptr},
        {"E  I  P", "edit the tile's image / choose tiles / palette"},
        {"V", "tile and map sizes (Variables)"},
        {"N", "new map: clears every cell (asks first)"},
        {"F2  F3", "save / load the map (*.mp)"},
        {"F4  F5", "save / load the tile set (*.tl)"},
        {nullptr, "a save keeps the old file: ~/.local/state/gridloom"},
        {"F1", "this help"},
        {"/ or ?", "About Gridloom"},
        {"Esc", "quit (asks first); so does the window's close button"},
    };
    static const HelpLine second[] = {
        {"#Painting tools", nullptr},
        {"B", "fill: the cells joined to the cursor cell (up, down,"},
        {nullptr, "left, right) that hold its tile get the current tile;"},
        {nullptr, "inside the block when one is highlighted"},
        {"Shift + B", "replace: every cell holding the cursor cell's tile"},
        {nullptr, "gets the current tile (inside the block, if any)"},
        {"R", "random mode on or off: every paint, fill and replace"},
        {nullptr, "draws each cell's tile from the copied block (a tile"},
        {nullptr, "copied twice comes twice as often; a 0 empties)"},
        {nullptr, "The window's title names the mode: Gridloom - Random"},
        {"U", "edges mode: off, 16, 47, off. The 16 or 47 tiles from"},
        {nullptr, "the current tile are an edge set: a paint, fill or"},
        {nullptr, "replace puts it in the cells, Z takes it out, and the"},
        {nullptr, "borders and corners around are drawn to match"},
        {nullptr, "(title: Gridloom - Edges 16 or Gridloom - Edges 47)"},
        {nullptr, nullptr},
        {"#Undo", nullptr},
        {"Ctrl + Z", "undo the last change to the map, tiles or palette"},
        {"Ctrl + Y", "redo it (so does Ctrl + Shift + Z)"},
        {nullptr, nullptr},
        {"#Planes and view", nullptr},
        {"1 .. 9  0", "plane 1 .. 9 / plane 10"},
        {"L", "all planes up to this one, from plane 1 up"},
        {"D", "marks on the cells with data (flags, values, string)"},
        {"Wheel", "scroll a row; with Shift, a column"},
        {"O", "overview: the whole map; click a place, or move the"},
        {nullptr, "frame with the arrows or the wheel and press Enter,"},
        {nullptr, "to bring the view there (Esc or O: back)"},
        {nullptr, nullptr},
        {"#Message boxes", nullptr},
        {"Y  N", "Yes / No where the box asks (so do Enter and Esc)"},
    };
    static const HelpPage pages[] = {page_of("Map Screen Help", first),
                                     page_of("Map Screen Help: More Keys", second)};
    help_pages(pages, 2);
}

void frm1_overview_help()
{
    static const HelpLine lines[] = {
        {nullptr, "The whole map, one colour per cell: the colour of the"},
        {nullptr, "palette nearest to the mean of its tile's pixels (dark:"},
        {nullptr, "no tile). The light frame is the part the view shows."},
        {nullptr, nullptr},
        {"Click a cell", "the view goes there (the frame centred on the cell,"},
        {nullptr, "as far as the map's edges let it); hold the button to"},
        {nullptr, "move the frame, let go to go there"},
        {"Arrow keys", "move the frame a row or column"},
        {"Wheel", "move the frame a row; with Shift, a column"},
        {"Enter", "the view goes where the frame is"},
        {"Esc or O", "back to the map, the view as it was"},
        {"F1", "this help"},
    };
    help_page("Overview Help", lines);
}

void frm2_help()
{
    // The table is static, so it is not built again on each call, and it is passed as an array so
    // that help_page can deduce its length. Where a text breaks over two rows, the second has null
    // keys and must stay directly below the first.
    static const HelpLine lines[] = {
        {"#Colours", nullptr},
        {"Click a swatch", "select that palette entry; r, g, b show its colour"},
        {"< >", "beside r, g or b: lower / raise it by 1 (0 to 63)"},
        {"Drag a knob", "set r, g or b; every change shows at once"},
        {"Page < >", "the other half of the palette (0-127, 128-255)"},
        {"Keypad - + or 1 2", "page 1 / page 2 (in Save mode they are also typed"},
        {nullptr, "into the name)"},
        {nullptr, nullptr},
        {"#Palette files", nullptr},
        {"LOAD / SAVE", "the button in capitals is the mode; click the other"},
        {nullptr, "to switch, click it again to load or save"},
        {"Enter", "load or save, by the mode"},
        {"Load mode", "lists *.pl, raw *.pal (768 bytes) and *.pcx"},
        {"Save mode", "type the name to save under (up to 12 characters);"},
        {nullptr, "the old file is kept in ~/.local/state/gridloom"},
        {"Click a name", "select it; click a directory again to open it"},
        {"..\\ or Left", "the parent directory"},
        {"Right", "open the selected directory"},
        {"Up Down", "move the selection"},
        {"- +", "scroll the list"},
        {"A: C: D: E:", "change drive (Load mode): A: removable media,"},
        {nullptr, "C: the whole file system, D: home, E: start directory"},
        {nullptr, nullptr},
        {"Done or Esc", "leave; asks whether to keep a changed palette"},
        {"F1", "this help"},
    };
    help_page("Palette Editor Help", lines);
}

void frm3_help()
{
    // "Loading a picture" describes what follows on from "Load or L" above it, so a change to one
    // of the two may need the other changed.
    static const HelpLine lines[] = {
        {"#Painting", nullptr},
        {"Left button", "paint pixels with the left colour (left strip)"},
        {"Right button", "paint pixels with the right colour (right strip)"},
        {"[ ]", "previous / next left colour"},
        {"< > or , .", "previous / next right colour"},
        {"Cols or C", "the whole palette: a left or right click picks that"},
        {nullptr, "button's colour; Ok or Enter closes it"},
        {nullptr, nullptr},
        {"#Image", nullptr},
        {"HFlip or H", "mirror left to right"},
        {"VFlip or V", "mirror top to bottom"},
        {"Undo or U", "back to the tile as it was when you came to it"},
        {nullptr, "(also a picture loaded since then)"},
        {"Load or L", "fill the tile from a PCX picture"},
        {"Save or S", "save the tile as a PCX picture (an old file is"},
        {nullptr, "kept in ~/.local/state/gridloom/replaced/)"},
        {"Keypad - +", "previous / next tile (asks to keep changes first)"},
        {"Done or Enter", "leave (asks whether to keep changes)"},
        {"F1", "this help"},
        {nullptr, nullptr},
        {"#Loading a picture", nullptr},
        {"Same size", "the picture becomes the tile as it is"},
        {"Other sizes", "up to 480 x 360 pixels, then a choice:"},
        {"Resize", "scale the picture to the tile's size"},
        {"Crop/Extend", "pad it with colour 0 and, when it is larger than"},
        {nullptr, "the tile, pick the block to keep: drag it with the"},
        {nullptr, "left button or move it with the arrow keys, then"},
        {nullptr, "Done or Enter"},
    };
    help_page("Tile Image Editor Help", lines);
}

void frm4_help()
{
    static const HelpLine lines[] = {
        {"Click a name", "select it: the name goes into the name field"},
        {"Click it again", "open the directory"},
        {"Typing", "the name field (up to 12 characters, no spaces);"},
        {nullptr, "a name may start with a drive: D:LEVEL1.MP"},
        {"Backspace", "erase the last character"},
        {"..\\ or Left", "the parent directory"},
        {"Right", "open the selected directory"},
        {"Up Down", "move the selection"},
        {"- +", "scroll the list; the right button held repeats"},
        {"A: C: D: E:", "change drive: A: removable media, C: the whole"},
        {nullptr, "file system, D: home, E: the starting directory"},
        {"Okay or Enter", "take the name in the name field"},
        {"Cncl or Esc", "cancel"},
        {"F1", "this help; the name field starts again, empty"},
    };
    help_page("File Selector Help", lines);
}

void frm5_help()
{
    // The last two rows have null keys but follow a blank row, so they read as a note and not as
    // the end of an entry; help_page draws them in the text column all the same.
    static const HelpLine lines[] = {
        {"< > or keypad - +", "previous / next tile; the right button held repeats"},
        {"Ins, I or Insert", "insert a blank tile before the current one"},
        {nullptr, "(after it when it is the last; asks first)"},
        {"Del, D or Delete", "delete the current tile (asks first)"},
        {"Edit or E", "edit the current tile's image"},
        {"Goto or G", "type the number of the tile to go to"},
        {"Copy or C", "copy a tile's pixels onto another: click Source"},
        {nullptr, "or Dest and type its number (up to 99), then Done"},
        {nullptr, "or Enter; Cncl or Esc leaves every tile as it was"},
        {"Load or F5", "load a tile set (*.tl)"},
        {"Save or F4", "save the tile set (*.tl); the file it replaces"},
        {nullptr, "is kept in ~/.local/state/gridloom/replaced/"},
        {"Done or Enter", "leave; the current tile is the one you paint with"},
        {"F1", "this help"},
        {nullptr, nullptr},
        {nullptr, "Map cells keep their tile numbers when tiles are"},
        {nullptr, "inserted or deleted."},
    };
    help_page("Tile Set Help", lines);
}

void frm6_help()
{
    static const HelpLine lines[] = {
        {"- +", "lower / raise a size by 1; the right button held"},
        {nullptr, "repeats"},
        {"Click a number", "type a new size: tiles 4 to 64 pixels, the map"},
        {nullptr, "4 to 192 cells"},
        {"Resize or Up", "tiles of a new size are scaled"},
        {"Crop/Extend, Down", "tiles are cut or padded with colour 0"},
        {"Done or Enter", "apply the sizes and close (there is no cancel)"},
        {"F1", "this help"},
        {nullptr, nullptr},
        {nullptr, "A new map size brings the view and the cursor back"},
        {nullptr, "to the top left; cells outside the map keep their data."},
    };
    help_page("Size Settings Help", lines);
}

void frm7_help()
{
    // Two limits meet on this page: a value may be typed up to 32767, while the closing note gives
    // 255 as the most a map file holds. Keep both rows in step when either limit changes.
    static const HelpLine lines[] = {
        {"Left Right", "select a flag and the value of the same number"},
        {"Up Down", "the other row of flags"},
        {"Space or click", "switch the flag between small and capital letter"},
        {"Click the value", "type a value from 0 to 32767 (Esc keeps the old)"},
        {"Click the string", "type up to 12 characters; Esc keeps the old string,"},
        {nullptr, "Enter with nothing typed empties it: (null)"},
        {"Keypad - +", "previous / next tile for painting"},
        {"Done, Enter, Esc", "close; every change is in the cell already"},
        {"F1", "this help"},
        {nullptr, nullptr},
        {nullptr, "A map file holds values up to 255; saving asks first"},
        {nullptr, "when a value is above that."},
    };
    help_page("Cell Attributes Help", lines);
}
