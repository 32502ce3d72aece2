// The scripted platform: a test writes what a person does (move the pointer,
// press and release buttons and keys, type, wait) and every plat_poll/plat_vsync
// takes one step of it. A script that runs out while the program still waits
// throws ScriptExhausted naming the screen in front and the step.
#pragma once

#include <allegro.h>
#include <functional>
#include <stdexcept>
#include <string>

struct ScriptExhausted : std::runtime_error {
    using std::runtime_error::runtime_error;
};

namespace script
{

// Empty script, pointer at (0, 0), no button or key down, empty key buffer.
void reset();

// Each call below appends one step (unless it says otherwise).
void move(int x, int y);
void press(int buttons = 1);                // buttons go down (1 left, 2 right)
void release(int buttons = 3);              // buttons go up
void key_down(int scancode, int ascii = 0); // held; also queued in the key buffer
void key_up(int scancode);
// key_down then key_up: two steps.
void tap(int scancode, int ascii = 0);
// Every character as a key press and release (two steps each).
void type(const std::string &text);
void wait(int steps);
// The wheel turned by notches (positive away from the person, up) in one step;
// the count holds for that step's poll only.
void wheel(int notches);
// move, press, release: three steps.
void click(int x, int y, int button = 1);

int steps_left();
int steps_taken();

// The pointer as the program sees it now (after range clamping).
int pointer_x();
int pointer_y();
bool pointer_visible();
void pointer_range(int &x1, int &y1, int &x2, int &y2);
// The palette last shown with plat_set_pallete.
const RGB *shown_palette();
// The window's title as last set with plat_set_title ("Gridloom" at first).
std::string window_title();

// Save the virtual screen as a picture (.pcx, or .png through ImageMagick).
bool save_screen(const std::string &path);

// For long runs (tools/monkey): when the script runs out, refill is called first
// and may append steps; when it appends none the run ends (ScriptExhausted).
// watch is called with the screen's name each time a screen takes the front.
// reset() drops neither; pass nullptr to drop them.
void set_refill(std::function<void()> refill);
void set_context_watch(std::function<void(const std::string &)> watch);
// The name of the screen in front.
const std::string &context();

} // namespace script
