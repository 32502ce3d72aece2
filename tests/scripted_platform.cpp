// The scripted platform used by the tests and tools: Allegro without a system
// driver (memory bitmaps, the font, PCX), and input taken step by step from a
// script the test wrote. See scripted_platform.h.
#include "scripted_platform.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "formats/state_dir.h"

#include "platform/platform.h"

// Input here is a queue of small closures, and the program's own waiting drives it: plat_poll and
// plat_vsync each run one closure through advance(). The functions in namespace script append to
// that queue. A closure changes the shared pointer, button, wheel and key state when it runs, and
// the plat_ getters then read that state back. Reading state takes no step, except that
// plat_readkey polls until a key is queued.
BITMAP *vscreen = nullptr;

namespace {

// The text in what names the step in the ScriptExhausted message, and advance() also compares it
// with "wait".
struct Step {
    std::function<void()> act;
    std::string what;
};

std::deque<Step> steps;
int taken = 0;
std::string context = "start-up";
std::string last_step = "none";

int px = 0, py = 0, buttons = 0;
int wheel_count = 0; // notches of the step taken last
int rx1 = 0, ry1 = 0, rx2 = 639, ry2 = 479;
bool visible = true;
bool held[KEY_MAX];
std::deque<int> keybuf;
PALETTE shown;
bool allegro_started = false;

// Both ends of the range are inclusive: with the starting range, a move to x = 700 lands on 639.
void clamp_pointer()
{
    if (px < rx1) px = rx1;
    if (px > rx2) px = rx2;
    if (py < ry1) py = ry1;
    if (py > ry2) py = ry2;
}

void add(std::string what, std::function<void()> act) { steps.push_back({std::move(act), std::move(what)}); }

std::function<void()> refill;
std::function<void(const std::string &)> context_watch;
PlatTick tick_fn = nullptr;
std::string title_now = "Gridloom";

// Whatever links the scripted platform (the tests, tools, benchmarks) keeps the
// editor's state folder (the recovery copy, replaced files) in a scratch folder
// of its own, removed at exit, never in the real home's ~/.local/state.
struct ScratchStateHome {
    std::string path;
    ScratchStateHome()
    {
        const char *tmp = std::getenv("TMPDIR");
        std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/gridloom-state-XXXXXX";
        // mkdtemp overwrites the X characters in place, so tmpl holds the real folder name
        // afterwards.
        if (mkdtemp(&tmpl[0])) {
            path = tmpl;
            setenv("XDG_STATE_HOME", path.c_str(), 1);
        } else {
            setenv("XDG_STATE_HOME", "/nonexistent/gridloom-test-state", 1);
        }
    }
    ~ScratchStateHome()
    {
        // A forked child that exits normally runs this destructor too; the process id check keeps
        // it from deleting the folder its parent still uses.
        if (!path.empty() && getpid() == owner)
            state_remove_tree(path);
    }
    pid_t owner = getpid();
};
ScratchStateHome scratch_state_home;

void advance()
{
    if (steps.empty() && refill)
        refill(); // may append steps; if it appends none, the run ends here
    if (steps.empty()) {
        char msg[256];
        std::snprintf(msg, sizeof msg, "script ran out on screen %s after step %d (%s)", context.c_str(),
                      taken, last_step.c_str());
        throw ScriptExhausted(msg);
    }
    // The step is moved out and popped before it runs, so its closure stays alive even if the
    // action changes the queue.
    Step s = std::move(steps.front());
    steps.pop_front();
    taken++;
    last_step = s.what;
    // Cleared before the action, so a wheel count lasts until the next step and no longer.
    wheel_count = 0;
    s.act();
    // The tick function gets false after a plain wait and true after any other step.
    if (tick_fn)
        tick_fn(s.what != "wait");
}

// readkey value for a scan code as Allegro gives it: scan code high, ASCII low.
int key_value(int scancode, int ascii) { return (scancode << 8) | (ascii & 0xff); }

// Both cases of a letter share one scan code; 'a' and 'A' differ only in the ASCII byte that
// type() passes along.
int scancode_for_char(char c)
{
    if (c >= 'a' && c <= 'z') return KEY_A + (c - 'a');
    if (c >= 'A' && c <= 'Z') return KEY_A + (c - 'A');
    if (c >= '1' && c <= '9') return KEY_1 + (c - '1');
    if (c == '0') return KEY_0;
    switch (c) {
    case ' ': return KEY_SPACE;
    case '.': return KEY_STOP;
    case ',': return KEY_COMMA;
    case '-': return KEY_MINUS;
    case '\\': return KEY_BACKSLASH;
    case '/': return KEY_SLASH;
    case ':': return KEY_COLON;
    case '\r': return KEY_ENTER;
    case 8: return KEY_BACKSPACE;
    case 27: return KEY_ESC;
    default: return KEY_TILDE; // any key will do for other punctuation
    }
}

} // namespace

// May be called again: Allegro and the bitmap are set up once, while the screen is cleared and the
// default palette restored on each call.
int plat_open()
{
    if (!allegro_started) {
        if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
            return PLAT_NO_VIDEO;
        allegro_started = true;
    }
    set_color_conversion(COLORCONV_NONE);
    if (!vscreen)
        vscreen = create_bitmap_ex(8, 640, 480);
    clear_to_color(vscreen, 0);
    std::memcpy(shown, default_palette, sizeof shown);
    return PLAT_OK;
}

void plat_close() {}

int plat_mouse_x() { return px; }
int plat_mouse_y() { return py; }
int plat_mouse_b() { return buttons; }
int plat_mouse_wheel() { return wheel_count; }

void plat_set_mouse_range(int x1, int y1, int x2, int y2)
{
    rx1 = x1;
    ry1 = y1;
    rx2 = x2;
    ry2 = y2;
    // A pointer outside the new range is pulled in at once, without waiting for a step.
    clamp_pointer();
}

void plat_position_mouse(int x, int y)
{
    px = x;
    py = y;
    clamp_pointer();
}

void plat_set_mouse_speed(int, int) {}
void plat_show_mouse(bool v) { visible = v; }

bool plat_key(int scancode) { return scancode > 0 && scancode < KEY_MAX && held[scancode]; }
bool plat_keypressed() { return !keybuf.empty(); }

// Takes steps until one queues a key, so two waits followed by a key down use up three steps. If
// the script ends first, ScriptExhausted leaves through here.
int plat_readkey()
{
    while (keybuf.empty())
        plat_poll();
    int k = keybuf.front();
    keybuf.pop_front();
    return k;
}

// Only queued keys go; held still reports the keys that are down.
void plat_clear_keybuf() { keybuf.clear(); }
void plat_poll() { advance(); }
void plat_vsync() { advance(); }
// Copies all 256 entries, so pal must point to a full palette.
void plat_set_pallete(const RGB *pal) { std::memcpy(shown, pal, sizeof shown); }
bool plat_take_close_request() { return false; }
void plat_set_tick(PlatTick t) { tick_fn = t; }

void plat_set_title(const char *title) { title_now = title; }
void plat_set_context(const char *screen_name)
{
    context = screen_name;
    if (context_watch)
        context_watch(context);
}

namespace script {

// The context name, tick function and shown palette also keep their values across a reset.
void reset()
{
    steps.clear();
    taken = 0;
    last_step = "none";
    px = py = buttons = 0;
    wheel_count = 0;
    rx1 = ry1 = 0;
    rx2 = 639;
    ry2 = 479;
    visible = true;
    std::memset(held, 0, sizeof held);
    keybuf.clear();
    title_now = "Gridloom";
}

// Clamping happens when the step runs, against the range in force then, not the one at queueing
// time.
void move(int x, int y)
{
    add("move to " + std::to_string(x) + "," + std::to_string(y), [x, y] {
        px = x;
        py = y;
        clamp_pointer();
    });
}

// b is a bit mask: press(1) then press(2) leaves buttons at 3, and release(1) then leaves 2.
void press(int b)
{
    add("press button " + std::to_string(b), [b] { buttons |= b; });
}

void release(int b)
{
    add("release button " + std::to_string(b), [b] { buttons &= ~b; });
}

void key_down(int scancode, int ascii)
{
    add("key down " + std::to_string(scancode), [scancode, ascii] {
        held[scancode] = true;
        keybuf.push_back(key_value(scancode, ascii));
    });
}

void key_up(int scancode)
{
    add("key up " + std::to_string(scancode), [scancode] { held[scancode] = false; });
}

void tap(int scancode, int ascii)
{
    key_down(scancode, ascii);
    key_up(scancode);
}

void type(const std::string &text)
{
    for (char c : text)
        tap(scancode_for_char(c), static_cast<unsigned char>(c));
}

void wait(int n)
{
    for (int i = 0; i < n; i++)
        add("wait", [] {});
}

void wheel(int notches)
{
    add("wheel " + std::to_string(notches), [notches] { wheel_count = notches; });
}

// As separate steps, these let the program poll the pointer in place before the button goes down,
// and see it down before it goes up.
void click(int x, int y, int button)
{
    move(x, y);
    press(button);
    release(button);
}

int steps_left() { return static_cast<int>(steps.size()); }
int steps_taken() { return taken; }
int pointer_x() { return px; }
int pointer_y() { return py; }
bool pointer_visible() { return visible; }

void pointer_range(int &x1, int &y1, int &x2, int &y2)
{
    x1 = rx1;
    y1 = ry1;
    x2 = rx2;
    y2 = ry2;
}

// Points at the live array, so the contents change with the next palette call.
const RGB *shown_palette() { return shown; }

std::string window_title() { return title_now; }

void set_refill(std::function<void()> r) { refill = std::move(r); }
void set_context_watch(std::function<void(const std::string &)> w) { context_watch = std::move(w); }
// The :: is needed because plain context would name this function here.
const std::string &context() { return ::context; }

bool save_screen(const std::string &path)
{
    PALETTE pal;
    for (int i = 0; i < 256; i++) {
        // Keeps the low six bits, the 0 to 63 range of an Allegro colour component.
        pal[i].r = shown[i].r & 63;
        pal[i].g = shown[i].g & 63;
        pal[i].b = shown[i].b & 63;
    }
    // The match is case-sensitive and needs something before the suffix. For "a.png" the picture
    // goes to "a.png.pcx" first and is then converted.
    bool png = path.size() > 4 && path.compare(path.size() - 4, 4, ".png") == 0;
    std::string pcx = png ? path + ".pcx" : path;
    if (save_pcx(pcx.c_str(), vscreen, pal) != 0)
        return false;
    if (!png)
        return true;
    std::string cmd = "convert '" + pcx + "' '" + path + "' 2>/dev/null";
    bool ok = std::system(cmd.c_str()) == 0;
    // The intermediate file goes whether or not the conversion worked.
    std::remove(pcx.c_str());
    return ok;
}

} // namespace script
