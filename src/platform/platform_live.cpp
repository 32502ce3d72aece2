// The live platform: the program's window through SDL2, with Allegro kept for
// the memory bitmaps, the font and the drawing. Shows the virtual screen scaled
// by a whole factor, draws the pointer itself, turns SDL's events into Allegro's
// scan codes and key buffer, and sleeps in SDL's event wait while nothing
// happens. Linked into the program and the present benchmark.
//
// Sections: state and clocks; presenting; events; start and end; pointer; keys;
// time.
#include "platform/platform.h"

#include <SDL.h>

#include <algorithm>

#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <pthread.h>
#include <string>
#include <sys/mman.h>

#include "platform/keymap.h"

BITMAP *vscreen = nullptr;

// platform_live_x11.cpp
void plat_live_install_x_error_handler();

namespace
{

// ---- state and clocks -------------------------------------------------------

constexpr int VW = 640, VH = 480;
constexpr long long NS_PER_FRAME = 1000000000LL / 60;
// Room left on the desktop for window borders, title bar and panels.
constexpr int DESKTOP_MARGIN_W = 8, DESKTOP_MARGIN_H = 80;
// After the last input the loop keeps waking once a frame for this long (a
// screen may still be reacting to it); after that, with no button or key held,
// plat_poll waits for the next event with no time-out at all.
constexpr long long AWAKE_AFTER_INPUT_NS = 250000000LL;
// A display that refuses the first connection (an X server resetting after its
// last client left) is asked again this many times, this far apart.
constexpr int OPEN_TRIES = 10;
constexpr int OPEN_RETRY_MS = 100;
constexpr int KEYBUF_SIZE = 64; // as Allegro's key buffer

// The pointer: Allegro's default arrow, drawn with its hotspot at (1, 1).
// '#' black, 'o' white, anything else left as the picture is.
constexpr int ARROW_W = 16, ARROW_H = 16, ARROW_FOCUS_X = 1, ARROW_FOCUS_Y = 1;
const char *const ARROW[ARROW_H] = {
    "##",       "#o#",       "#oo#",       "#ooo#",     "#oooo#",  "#ooooo#",
    "#oooooo#", "#ooooooo#", "#oooooooo#", "#ooooo###", "#oo#oo#", "#o#.#oo#",
    ".#..#oo#", ".....#oo#", ".....#oo#",  "......##",
};

SDL_Window *window = nullptr;
SDL_Surface *surface = nullptr; // the window's own, at the desktop's pixel format
bool sdl_started = false, allegro_started = false, started = false;
int scale = 1;
BITMAP *shadow = nullptr; // the virtual screen as last presented
PALETTE shown;            // masked to 0..63
uint32_t lut[256];        // `shown` in ARGB8888, 8 bits a component
constexpr uint32_t arrow_black = 0xff000000u, arrow_white = 0xffffffffu;
bool pointer_visible = true;
bool full_present = true;    // palette, new surface: the whole picture again
bool window_exposed = false; // the window needs its surface shown again as it is
long long last_frame_presented = -1;
long long clock_start = 0;
long long last_input_ns = 0;
bool traced_first_frame = false;
// Start-up only: the thread that maps the new surface's pages.
struct Prefault {
    pthread_t thread;
    void *page;
    size_t length;
};
Prefault prefault;
bool prefaulting = false;

// Input as the screens see it.
int mx = 0, my = 0, mb = 0;                                           // picture pixels
int range_x1 = 0, range_y1 = 0, range_x2 = VW - 1, range_y2 = VH - 1; // pointer range
int presented_x = -1, presented_y = -1; // pointer as last presented, -1 hidden
bool held[KEY_MAX];
int keybuf[KEYBUF_SIZE];
int keybuf_head = 0, keybuf_count = 0;
int text_slot = -1; // key buffer slot whose character the desktop may still give
bool close_requested = false;
// A button went down in an event taken in this call of plat_poll or plat_vsync:
// later events wait for the next call, so a press and release that come
// together (a touchpad tap) are seen as a press first.
bool press_taken = false;
// Keys that went down in this call: their release waits for the next call, so
// a key tapped in one batch (a remote desktop, scripted input) is seen down once.
bool key_taken[KEY_MAX];
// Wheel notches taken in this call, away from the person positive.
int wheel = 0;
bool warp_pending = false; // the desktop's pointer still has to go to (mx, my)
PlatTick tick = nullptr;
long long tick_input_ns = 0; // last_input_ns when the tick last ran

long long now_ns()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

long long frame_number()
{
    return (now_ns() - clock_start) / NS_PER_FRAME;
}

long long next_frame_ns()
{
    return clock_start + (frame_number() + 1) * NS_PER_FRAME;
}

void sleep_until(long long ns)
{
    timespec t;
    t.tv_sec = ns / 1000000000LL;
    t.tv_nsec = ns % 1000000000LL;
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
    }
}

int clamp(int v, int lo, int hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

// ---- presenting -------------------------------------------------------------

// Ends the surface's prefault (start_prefault) before the surface is written
// or replaced.
void surface_prefaulted()
{
    if (prefaulting)
        pthread_join(prefault.thread, nullptr);
    prefaulting = false;
}

// 6-bit components to 8 as Allegro converts them, so the window shows exactly
// the colours it always has.
void build_lut()
{
    for (int i = 0; i < PAL_SIZE; i++)
        lut[i] = 0xff000000u | static_cast<uint32_t>(_rgb_scale_6[shown[i].r]) << 16 |
                 static_cast<uint32_t>(_rgb_scale_6[shown[i].g]) << 8 |
                 static_cast<uint32_t>(_rgb_scale_6[shown[i].b]);
}

// Rows of the virtual screen that differ from what was presented, as [y0, y1).
bool changed_rows(int &y0, int &y1)
{
    y0 = 0;
    while (y0 < VH && std::memcmp(vscreen->line[y0], shadow->line[y0], VW) == 0)
        y0++;
    if (y0 == VH)
        return false;
    y1 = VH;
    while (std::memcmp(vscreen->line[y1 - 1], shadow->line[y1 - 1], VW) == 0)
        y1--;
    return true;
}

bool present_due()
{
    if (full_present || window_exposed)
        return true;
    int px = pointer_visible ? mx : -1, py = pointer_visible ? my : -1;
    if (px != presented_x || py != presented_y)
        return true;
    int y0, y1;
    return changed_rows(y0, y1);
}

// Picture row y, columns x0 .. x1 - 1, through the palette with the pointer
// drawn over it, into `out` (ARGB8888).
void compose_row(int y, int x0, int x1, uint32_t *__restrict out)
{
    const unsigned char *src = shadow->line[y];
    for (int x = x0; x < x1; x++)
        out[x - x0] = lut[src[x]];
    if (!pointer_visible)
        return;
    int ay = y - (my - ARROW_FOCUS_Y);
    if (ay < 0 || ay >= ARROW_H)
        return;
    int ax0 = mx - ARROW_FOCUS_X;
    for (int i = 0; ARROW[ay][i]; i++) {
        int x = ax0 + i;
        if (x < x0 || x >= x1)
            continue;
        if (ARROW[ay][i] == '#')
            out[x - x0] = arrow_black;
        else if (ARROW[ay][i] == 'o')
            out[x - x0] = arrow_white;
    }
}

// One row of `w` pixels into `dst`, each S times (S known to the compiler, so
// the copies become wide stores).
template <int S> void widen(const uint32_t *row, int w, uint32_t *__restrict dst)
{
    for (int x = 0; x < w; x++)
        for (int k = 0; k < S; k++)
            dst[x * S + k] = row[x];
}

void widen_row(const uint32_t *row, int w, uint32_t *dst)
{
    switch (scale) {
    case 1:
        std::memcpy(dst, row, sizeof(uint32_t) * w);
        break;
    case 2:
        widen<2>(row, w, dst);
        break;
    case 3:
        widen<3>(row, w, dst);
        break;
    default:
        widen<4>(row, w, dst);
        break;
    }
}

// Writes the picture rectangle (x, y, w, h) into the window surface, each pixel
// a block of scale x scale: one row is composed and widened straight into the
// surface, and copied down for the block's other rows.
void draw_rect(const SDL_Rect &r)
{
    static uint32_t row[VW];
    static uint32_t wide[VW * 4]; // for surfaces of another pixel format
    const bool native = surface->format->format == SDL_PIXELFORMAT_RGB888 ||
                        surface->format->format == SDL_PIXELFORMAT_ARGB8888;
    auto *pixels = static_cast<unsigned char *>(surface->pixels);
    const int bpp = surface->format->BytesPerPixel;
    const size_t bytes = static_cast<size_t>(r.w) * scale * bpp;
    for (int y = r.y; y < r.y + r.h; y++) {
        compose_row(y, r.x, r.x + r.w, row);
        unsigned char *dst = pixels + static_cast<size_t>(y) * scale * surface->pitch +
                             static_cast<size_t>(r.x) * scale * bpp;
        if (native) {
            widen_row(row, r.w, reinterpret_cast<uint32_t *>(dst));
        } else {
            widen_row(row, r.w, wide);
            SDL_ConvertPixels(r.w * scale, 1, SDL_PIXELFORMAT_ARGB8888, wide,
                              static_cast<int>(sizeof(uint32_t)) * r.w * scale,
                              surface->format->format, dst, surface->pitch);
        }
        for (int k = 1; k < scale; k++)
            std::memcpy(dst + static_cast<size_t>(k) * surface->pitch, dst, bytes);
    }
}

SDL_Rect pointer_rect(int px, int py)
{
    SDL_Rect r{px - ARROW_FOCUS_X, py - ARROW_FOCUS_Y, ARROW_W, ARROW_H};
    int x1 = clamp(r.x + r.w, 0, VW), y1 = clamp(r.y + r.h, 0, VH);
    r.x = clamp(r.x, 0, VW);
    r.y = clamp(r.y, 0, VH);
    r.w = x1 - r.x;
    r.h = y1 - r.y;
    return r;
}

void trace_first_frame()
{
    if (traced_first_frame)
        return;
    traced_first_frame = true;
    if (std::getenv("GRIDLOOM_TRACE_FIRST_FRAME")) {
        timespec t;
        clock_gettime(CLOCK_REALTIME, &t);
        std::fprintf(stderr, "gridloom: first frame presented at %lld.%06ld s (CLOCK_REALTIME)\n",
                     static_cast<long long>(t.tv_sec), t.tv_nsec / 1000);
    }
}

// Shows what changed since the last present: the rows of the picture that
// differ, and where the pointer was and is; everything after a palette change.
void present(bool everything)
{
    if (!surface)
        return;
    surface_prefaulted();
    SDL_Rect rects[3];
    int n = 0;
    int y0 = 0, y1 = 0;
    if (everything || full_present) {
        y0 = 0;
        y1 = VH;
        rects[n++] = SDL_Rect{0, 0, VW, VH};
    } else {
        if (changed_rows(y0, y1))
            rects[n++] = SDL_Rect{0, y0, VW, y1 - y0};
        if (presented_x >= 0)
            rects[n++] = pointer_rect(presented_x, presented_y);
        if (pointer_visible)
            rects[n++] = pointer_rect(mx, my);
    }
    for (int y = y0; y < y1; y++)
        std::memcpy(shadow->line[y], vscreen->line[y], VW);
    // A window manager may have given the window another size than asked for:
    // only what fits is drawn.
    const SDL_Rect fits{0, 0, std::min(VW, surface->w / scale), std::min(VH, surface->h / scale)};
    int shown_n = 0;
    for (int i = 0; i < n; i++) {
        if (!SDL_IntersectRect(&rects[i], &fits, &rects[i]))
            continue;
        draw_rect(rects[i]);
        rects[shown_n++] = SDL_Rect{rects[i].x * scale, rects[i].y * scale, rects[i].w * scale,
                                    rects[i].h * scale};
    }
    if (window_exposed)
        SDL_UpdateWindowSurface(window);
    else if (shown_n)
        SDL_UpdateWindowSurfaceRects(window, rects, shown_n);
    window_exposed = false;
    full_present = false;
    presented_x = pointer_visible ? mx : -1;
    presented_y = pointer_visible ? my : -1;
    trace_first_frame();
}

// Presents when the picture, pointer or palette changed, at most once a frame:
// a change in a frame that has shown nothing yet is shown at once. True when a
// change waits for the next frame.
bool present_if_due()
{
    if (!present_due())
        return false;
    long long f = frame_number();
    if (f == last_frame_presented)
        return true;
    last_frame_presented = f;
    present(false);
    return false;
}

// ---- events -----------------------------------------------------------------

void keybuf_push(int value)
{
    text_slot = -1;
    if (keybuf_count == KEYBUF_SIZE)
        return;
    int slot = (keybuf_head + keybuf_count) % KEYBUF_SIZE;
    keybuf[slot] = value;
    keybuf_count++;
    text_slot = slot;
}

void on_key_down(const SDL_KeyboardEvent &e)
{
    int code = keymap_scancode(e.keysym.scancode);
    if (code && !e.repeat)
        held[code] = key_taken[code] = true;
    // Shift, Control, Alt and the lock keys change other keys; alone they put
    // nothing in the buffer.
    if (code == 0 || code >= KEY_MODIFIERS) {
        text_slot = -1;
        return;
    }
    unsigned mods = e.keysym.mod;
    keybuf_push(keymap_readkey(code, keymap_ascii(code, mods)));
    // The desktop's layout may give another character for this key in a text
    // event right after it (AltGr included); with Control it gives none.
    if (mods & KMOD_CTRL)
        text_slot = -1;
}

// The character the desktop's layout gives for the key just pressed replaces
// the US layout's one; a character the editor cannot take (outside ASCII) leaves
// the key with none.
void on_text(const char *text)
{
    if (text_slot < 0)
        return;
    unsigned char c = static_cast<unsigned char>(text[0]);
    int ascii = (c >= 32 && c < 127 && text[1] == '\0') ? c : 0;
    keybuf[text_slot] = (keybuf[text_slot] & ~0xff) | ascii;
    text_slot = -1;
}

void on_pointer(int wx, int wy)
{
    // Window pixels to picture pixels, rounding down outside the window too.
    int x = wx >= 0 ? wx / scale : -((-wx + scale - 1) / scale);
    int y = wy >= 0 ? wy / scale : -((-wy + scale - 1) / scale);
    mx = clamp(x, range_x1, range_x2);
    my = clamp(y, range_y1, range_y2);
}

int button_bit(int button)
{
    return button == SDL_BUTTON_LEFT     ? 1
           : button == SDL_BUTTON_RIGHT  ? 2
           : button == SDL_BUTTON_MIDDLE ? 4
                                         : 0;
}

// Takes one event in; true when it was input (keys, pointer, close button).
bool handle_event(const SDL_Event &e)
{
    switch (e.type) {
    case SDL_KEYDOWN:
        on_key_down(e.key);
        return true;
    case SDL_KEYUP: {
        int code = keymap_scancode(e.key.keysym.scancode);
        if (code)
            held[code] = false;
        text_slot = -1;
        return true;
    }
    case SDL_TEXTINPUT:
        on_text(e.text.text);
        return true;
    case SDL_MOUSEMOTION:
        on_pointer(e.motion.x, e.motion.y);
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        on_pointer(e.button.x, e.button.y);
        if (e.type == SDL_MOUSEBUTTONDOWN) {
            press_taken = press_taken || (button_bit(e.button.button) & ~mb) != 0;
            mb |= button_bit(e.button.button);
        } else
            mb &= ~button_bit(e.button.button);
        return true;
    case SDL_MOUSEWHEEL:
        wheel += e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
        return true;
    case SDL_QUIT:
        close_requested = true;
        return true;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            close_requested = true;
            return true;
        case SDL_WINDOWEVENT_EXPOSED:
            window_exposed = true;
            return false;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // A new surface of the new size: black around the picture, and the
            // picture drawn again (to its size, if the window is smaller).
            surface_prefaulted();
            surface = SDL_GetWindowSurface(window);
            if (surface)
                SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
            full_present = true;
            window_exposed = true;
            return false;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // Keys released elsewhere are never seen here.
            std::memset(held, 0, sizeof held);
            mb = 0;
            return true;
        default:
            return false;
        }
    default:
        return false;
    }
}

// Moves the desktop's pointer to where plat_position_mouse put ours; motion that
// was waiting from before the move no longer counts. Done just before events are
// next taken in, so a screen that moves the pointer and then draws shows its
// picture without waiting for the X server.
void warp_if_pending()
{
    if (!warp_pending)
        return;
    warp_pending = false;
    SDL_PumpEvents();
    SDL_FlushEvent(SDL_MOUSEMOTION);
    SDL_WarpMouseInWindow(window, mx * scale + scale / 2, my * scale + scale / 2);
}

// The release of a key that went down in this call waits for the next one.
bool waits_for_next_call(const SDL_Event &e)
{
    if (e.type != SDL_KEYUP)
        return false;
    int code = keymap_scancode(e.key.keysym.scancode);
    return code && key_taken[code];
}

// Takes in every event waiting, up to and including a button press, and up to
// the release of a key pressed meanwhile (the rest then waits until the screen
// has looked: the next plat_poll or plat_vsync); true when any was input.
bool drain_events()
{
    warp_if_pending();
    bool input = false;
    SDL_Event e;
    SDL_PumpEvents();
    while (!press_taken &&
           SDL_PeepEvents(&e, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
           !waits_for_next_call(e)) {
        SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
        input |= handle_event(e);
    }
    if (input)
        last_input_ns = now_ns();
    return input;
}

bool anything_held()
{
    if (mb)
        return true;
    for (bool h : held)
        if (h)
            return true;
    return false;
}

// ---- start and end ----------------------------------------------------------

// 1..4 from GRIDLOOM_SCALE; 0 when it is unset or empty; -1 for any other value.
int scale_from_environment()
{
    const char *s = std::getenv("GRIDLOOM_SCALE");
    if (!s || !*s)
        return 0;
    if (s[0] >= '1' && s[0] <= '4' && s[1] == '\0')
        return s[0] - '0';
    return -1;
}

// One line on stderr for a GRIDLOOM_SCALE that is no scale (shown with any byte
// outside 32..126 as '?', at most 16 of them).
void say_scale_ignored(int used)
{
    std::string shown(std::getenv("GRIDLOOM_SCALE"));
    if (shown.size() > 16)
        shown = shown.substr(0, 16) + "...";
    for (char &c : shown)
        if (c < 32 || c > 126)
            c = '?';
    std::fprintf(stderr,
                 "gridloom: GRIDLOOM_SCALE=\"%s\" ignored: it takes 1, 2, 3 or 4; using scale %d, "
                 "the largest that fits the desktop\n",
                 shown.c_str(), used);
}

int largest_fitting_scale()
{
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0)
        return 1;
    for (int s = 4; s > 1; s--)
        if (VW * s <= mode.w - DESKTOP_MARGIN_W && VH * s <= mode.h - DESKTOP_MARGIN_H)
            return s;
    return 1;
}

// An environment variable set while SDL starts, then put back as it was.
class ScopedEnv
{
  public:
    ScopedEnv(const char *name, const char *value) : name_(name)
    {
        const char *old = std::getenv(name);
        had_ = old != nullptr;
        if (had_)
            saved_ = old;
        setenv(name, value, 1);
    }
    ~ScopedEnv()
    {
        if (had_)
            setenv(name_, saved_.c_str(), 1);
        else
            unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

  private:
    const char *name_;
    std::string saved_;
    bool had_ = false;
};

// SDL's X keyboard opens an input method in the environment's locale; for a
// UTF-8 locale Xlib first parses a Compose table of thousands of lines (10-15 ms
// of start-up). The editor takes ASCII only, so the video system is started in
// the C locale, which the process keeps (it never asks for another one).
bool init_video_in_c_locale()
{
    bool ok;
    {
        ScopedEnv c_locale("LC_ALL", "C");
        // Before SDL's X11 driver starts: it keeps the handler it finds and puts
        // it back when it shuts down, so ours is the one in force at the last close.
        plat_live_install_x_error_handler();
        ok = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }
    setlocale(LC_ALL, "C");
    return ok;
}

// SDL connects to the desktop's session bus as it starts (for input methods).
// With no bus named in the environment, the D-Bus library would look for one by
// running dbus-launch: a fork of this process (1.5-2 ms of start-up) and, where
// dbus-launch is installed, perhaps a new bus daemon. With no bus named the
// editor goes without one, and SDL's keyboard reads the X input method as usual.
bool init_sdl()
{
    const char *bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (bus && *bus)
        return SDL_Init(0) == 0;
    ScopedEnv no_bus("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    return SDL_Init(0) == 0;
}

// The window and its surface; on failure nothing is left open.
bool open_window()
{
    if (!init_video_in_c_locale())
        return false;
    int wanted = scale_from_environment();
    scale = wanted > 0 ? wanted : largest_fitting_scale();
    if (wanted < 0)
        say_scale_ignored(scale);
    // At the desktop's top left corner, where the window has always opened (a
    // window manager may still place it elsewhere).
    window = SDL_CreateWindow("Gridloom", 0, 0, VW * scale, VH * scale, 0);
    surface = window ? SDL_GetWindowSurface(window) : nullptr;
    if (!surface || surface->w < VW * scale || surface->h < VH * scale) {
        if (window)
            SDL_DestroyWindow(window);
        window = nullptr;
        surface = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    return true;
}

// A display that is named but does not answer yet (an X server that is
// resetting refuses connections for a moment) is tried again briefly; with no
// display named at all there is nothing to wait for.
bool open_window_retrying()
{
    for (int attempt = 0; attempt < OPEN_TRIES; attempt++) {
        if (open_window())
            return true;
        const char *display = std::getenv("DISPLAY");
        if (!display || !*display)
            return false;
        SDL_Delay(OPEN_RETRY_MS);
    }
    return false;
}

// The surface's memory is new to the process (4.9 MB at scale 2); mapping it in
// one call is ~2 ms quicker than a fault per page during the first present. It
// is done on a helper thread while the start-up goes on (the pointer, the
// palette file, the first picture: 2-3 ms), and the thread has ended before the
// surface is first written (surface_prefaulted).
void start_prefault()
{
#ifdef MADV_POPULATE_WRITE
    auto start = reinterpret_cast<uintptr_t>(surface->pixels);
    uintptr_t page = start & ~static_cast<uintptr_t>(4095);
    prefault.page = reinterpret_cast<void *>(page);
    prefault.length = start - page + static_cast<size_t>(surface->pitch) * surface->h;
    auto populate = [](void *) -> void * {
        madvise(prefault.page, prefault.length, MADV_POPULATE_WRITE); // a hint only
        return nullptr;
    };
    prefaulting = pthread_create(&prefault.thread, nullptr, populate, nullptr) == 0;
    if (!prefaulting)
        populate(nullptr);
#endif
}

void set_hints()
{
    // The window surface without OpenGL: opens in ~1 ms and starts no threads.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_DEFAULT);
    // SIGINT and SIGTERM end the program as before rather than asking to quit.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // An editor leaves the screen saver and the compositor alone.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
}

void free_bitmaps()
{
    if (shadow)
        destroy_bitmap(shadow);
    if (vscreen)
        destroy_bitmap(vscreen);
    shadow = vscreen = nullptr;
}

} // namespace

int plat_open()
{
    // Allegro without a system driver: memory bitmaps, the font, the drawing and
    // PCX work; its timer, window and input are never started.
    if (!allegro_started) {
        if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
            return PLAT_NO_VIDEO;
        allegro_started = true;
    }
    set_hints();
    if (!init_sdl())
        return PLAT_NO_VIDEO;
    sdl_started = true;
    if (!open_window_retrying()) {
        SDL_Quit();
        sdl_started = false;
        return PLAT_NO_VIDEO;
    }
    start_prefault();
    SDL_ShowCursor(SDL_DISABLE); // the pointer is only ever the one in the picture

    set_color_conversion(COLORCONV_NONE);
    vscreen = create_bitmap_ex(8, VW, VH);
    shadow = create_bitmap_ex(8, VW, VH);
    if (!vscreen || !shadow) {
        surface_prefaulted();
        free_bitmaps();
        SDL_DestroyWindow(window);
        window = nullptr;
        SDL_Quit();
        sdl_started = false;
        return PLAT_NO_VIDEO;
    }
    clear_to_color(vscreen, 0);
    clear_to_color(shadow, 0);

    std::memcpy(shown, default_palette, sizeof shown);
    build_lut();
    std::memset(held, 0, sizeof held);
    std::memset(key_taken, 0, sizeof key_taken);
    wheel = 0;
    keybuf_head = keybuf_count = 0;
    text_slot = -1;
    mb = 0;
    close_requested = false;
    warp_pending = false;
    range_x1 = range_y1 = 0;
    range_x2 = VW - 1;
    range_y2 = VH - 1;
    int wx = 0, wy = 0;
    SDL_GetMouseState(&wx, &wy);
    on_pointer(wx, wy);
    pointer_visible = true;
    full_present = true;
    window_exposed = false;
    presented_x = presented_y = -1;
    clock_start = now_ns();
    last_frame_presented = -1;
    last_input_ns = clock_start;
    started = true;
    return PLAT_OK;
}

void plat_close()
{
    if (!started)
        return;
    started = false;
    warp_pending = false;
    surface_prefaulted();
    free_bitmaps();
    SDL_DestroyWindow(window);
    window = nullptr;
    surface = nullptr;
    SDL_Quit();
    sdl_started = false;
}

// ---- pointer ----------------------------------------------------------------

int plat_mouse_x()
{
    return mx;
}
int plat_mouse_y()
{
    return my;
}
int plat_mouse_b()
{
    return mb & 3;
}
int plat_mouse_wheel()
{
    return wheel;
}

void plat_set_mouse_range(int x1, int y1, int x2, int y2)
{
    range_x1 = x1;
    range_y1 = y1;
    range_x2 = x2;
    range_y2 = y2;
    mx = clamp(mx, x1, x2);
    my = clamp(my, y1, y2);
}

// The pointer goes to the middle of the window pixels that show picture pixel
// (x, y): at once for the screens, and the desktop's pointer follows before the
// next events are taken in (warp_if_pending).
void plat_position_mouse(int x, int y)
{
    mx = clamp(x, range_x1, range_x2);
    my = clamp(y, range_y1, range_y2);
    warp_pending = window != nullptr;
}

// The desktop's own pointer speed stands: the window maps the pointer one to one.
void plat_set_mouse_speed(int, int) {}

void plat_show_mouse(bool visible)
{
    pointer_visible = visible;
}

// ---- keys -------------------------------------------------------------------

bool plat_key(int scancode)
{
    return scancode > 0 && scancode < KEY_MAX && held[scancode];
}
bool plat_keypressed()
{
    return keybuf_count > 0;
}

int plat_readkey()
{
    while (keybuf_count == 0)
        plat_poll();
    int k = keybuf[keybuf_head];
    if (text_slot == keybuf_head)
        text_slot = -1;
    keybuf_head = (keybuf_head + 1) % KEYBUF_SIZE;
    keybuf_count--;
    return k;
}

void plat_clear_keybuf()
{
    keybuf_head = keybuf_count = 0;
    text_slot = -1;
}

// ---- time -------------------------------------------------------------------

namespace
{

// What one call of plat_poll or plat_vsync takes in starts afresh.
void new_call()
{
    press_taken = false;
    std::memset(key_taken, 0, sizeof key_taken);
    wheel = 0;
}

} // namespace

// The tick's run; the longest wait it allows in ms (-1: no limit).
int run_tick()
{
    if (!tick)
        return -1;
    bool input = last_input_ns != tick_input_ns;
    tick_input_ns = last_input_ns;
    return tick(input);
}

// The shorter of two waits in ms, -1 standing for none.
int shorter_wait(int a, int b)
{
    return a < 0 ? b : (b < 0 ? a : std::min(a, b));
}

// Returns at once when input was waiting. Else it waits for input: until the
// next frame while a button or key is held, input is recent or a change still
// has to be shown, or the tick wants to run; with no time-out at all otherwise.
void plat_poll()
{
    new_call();
    int tick_wait = run_tick();
    bool waiting_change = present_if_due();
    if (drain_events())
        return;
    long long now = now_ns();
    int timeout = -1;
    if (waiting_change || anything_held() || now - last_input_ns < AWAKE_AFTER_INPUT_NS) {
        long long wait_ns = next_frame_ns() - now;
        timeout = static_cast<int>((wait_ns + 999999) / 1000000);
        if (timeout < 1)
            timeout = 1;
    }
    timeout = shorter_wait(timeout, tick_wait);
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, timeout)) {
        bool input = handle_event(e);
        if (drain_events() || input)
            last_input_ns = now_ns();
    }
}

// One frame. A loop that waits frame by frame for the person (a menu, the file
// selector) sleeps until the next event instead once nothing is held and no
// input came for a while, as plat_poll does; the picture is shown first.
void plat_vsync()
{
    new_call();
    int tick_wait = run_tick();
    if (!anything_held() && now_ns() - last_input_ns >= AWAKE_AFTER_INPUT_NS && !present_if_due() &&
        !drain_events()) {
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, tick_wait) && handle_event(e))
            last_input_ns = now_ns();
        drain_events();
    }
    sleep_until(next_frame_ns());
    drain_events();
    present_if_due();
}

void plat_set_pallete(const RGB *pal)
{
    for (int i = 0; i < PAL_SIZE; i++) {
        shown[i].r = pal[i].r & 63;
        shown[i].g = pal[i].g & 63;
        shown[i].b = pal[i].b & 63;
        shown[i].filler = 0;
    }
    build_lut();
    full_present = true;
}

bool plat_take_close_request()
{
    bool r = close_requested;
    close_requested = false;
    return r;
}

void plat_set_context(const char *) {}

void plat_set_tick(PlatTick t)
{
    tick = t;
}

void plat_set_title(const char *title)
{
    if (window)
        SDL_SetWindowTitle(window, title);
}

void plat_present_now()
{
    present(true);
}
