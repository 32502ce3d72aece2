// The live platform: the program's X11 window through Allegro. Shows the virtual
// screen scaled by a whole factor, draws the pointer itself at present time, maps
// the pointer back to 640 x 480 and paces the loops. Linked into the program only.
//
// Sections: state and clocks; presenting; start and end; pointer; keys; time.
#include "platform/platform.h"

#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

BITMAP *vscreen = nullptr;

namespace
{

// ---- state and clocks -------------------------------------------------------

constexpr int VW = 640, VH = 480;
constexpr long long NS_PER_FRAME = 1000000000LL / 60;
// Room left on the desktop for window borders, title bar and panels.
constexpr int DESKTOP_MARGIN_W = 8, DESKTOP_MARGIN_H = 80;
// Longest sleep of a poll that saw no input, for half a second after the last
// input (X input reaches Allegro every ~10 ms anyway); after that a poll sleeps
// to the next frame, so a long idle wakes 60 times a second and input is still
// seen within a frame.
constexpr long long IDLE_SLEEP_NS = 4000000LL;
constexpr long long DEEP_IDLE_AFTER_NS = 500000000LL;

int scale = 1;
BITMAP *frame = nullptr;  // 640 x 480 at the screen's depth: picture + pointer
constexpr int BAND = 16;  // rows of `frame` scaled at a time
BITMAP *band = nullptr;   // 640 * scale x BAND * scale at the screen's depth
BITMAP *shadow = nullptr; // the virtual screen as last presented
PALETTE shown;            // masked to 0..63
bool started = false;
bool pointer_visible = true;
bool palette_changed = true;
int range_x1 = 0, range_y1 = 0, range_x2 = VW - 1, range_y2 = VH - 1; // pointer range
int presented_x = -1, presented_y = -1; // pointer as last presented, -1 hidden
long long last_frame_checked = -1;      // frame number of the last present check
long long clock_start = 0;              // ns on CLOCK_MONOTONIC at plat_open

volatile int close_requested = 0;
volatile unsigned key_events = 0; // every press and release, from Allegro's thread

// What plat_poll saw last time, to tell whether any input changed.
int seen_x = -1, seen_y = -1, seen_b = -1;
unsigned seen_keys = 0;
int seen_close = 0;
long long last_input_ns = 0;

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

void sleep_until(long long ns)
{
    timespec t;
    t.tv_sec = ns / 1000000000LL;
    t.tv_nsec = ns % 1000000000LL;
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
    }
}

void on_close_button()
{
    close_requested = 1;
}
void on_key_event(int)
{
    key_events = key_events + 1;
}

// ---- presenting -------------------------------------------------------------

bool picture_changed()
{
    for (int y = 0; y < VH; y++)
        if (std::memcmp(vscreen->line[y], shadow->line[y], VW) != 0)
            return true;
    return false;
}

int pointer_x()
{
    return mouse_x / scale;
}
int pointer_y()
{
    return mouse_y / scale;
}

// Scales `frame` rows y0 .. y0 + BAND - 1 into `band`, each pixel a block of
// scale x scale. A band stays in the cache, and one blit of it is one copy to
// the X server (the screen's own blit sends the rectangle in one piece).
template <typename Pixel> void scale_band(int y0)
{
    for (int y = 0; y < BAND; y++) {
        const Pixel *src = reinterpret_cast<const Pixel *>(frame->line[y0 + y]);
        Pixel *out = reinterpret_cast<Pixel *>(band->line[y * scale]);
        Pixel *o = out;
        for (int x = 0; x < VW; x++) {
            Pixel p = src[x];
            for (int k = 0; k < scale; k++)
                *o++ = p;
        }
        for (int k = 1; k < scale; k++)
            std::memcpy(band->line[y * scale + k], out, sizeof(Pixel) * VW * scale);
    }
}

// The scaled copy of `frame` to the screen: by hand for 4- and 2-byte pixels
// (measured at 2x: 0.8 ms against 1.1-1.5 ms for stretch_blit), else stretch_blit.
void scale_to_screen()
{
    int bytes = (bitmap_color_depth(frame) + 7) / 8;
    if (bytes != 4 && bytes != 2) {
        stretch_blit(frame, screen, 0, 0, VW, VH, 0, 0, VW * scale, VH * scale);
        return;
    }
    for (int y0 = 0; y0 < VH; y0 += BAND) {
        if (bytes == 4)
            scale_band<uint32_t>(y0);
        else
            scale_band<uint16_t>(y0);
        blit(band, screen, 0, 0, 0, y0 * scale, VW * scale, BAND * scale);
    }
}

void present()
{
    for (int y = 0; y < VH; y++)
        std::memcpy(shadow->line[y], vscreen->line[y], VW);
    blit(shadow, frame, 0, 0, 0, 0, VW, VH); // 8 -> screen depth through `shown`
    int px = -1, py = -1;
    if (pointer_visible) {
        px = pointer_x();
        py = pointer_y();
        draw_sprite(frame, mouse_sprite, px - mouse_x_focus, py - mouse_y_focus);
    }
    acquire_screen();
    if (scale == 1)
        blit(frame, screen, 0, 0, 0, 0, VW, VH);
    else
        scale_to_screen();
    release_screen();
    presented_x = px;
    presented_y = py;
    palette_changed = false;

    static bool traced = false;
    if (!traced) {
        traced = true;
        if (std::getenv("GRIDLOOM_TRACE_FIRST_FRAME")) {
            timespec t;
            clock_gettime(CLOCK_REALTIME, &t);
            std::fprintf(stderr,
                         "gridloom: first frame presented at %lld.%06ld s (CLOCK_REALTIME)\n",
                         static_cast<long long>(t.tv_sec), t.tv_nsec / 1000);
        }
    }
}

bool present_due()
{
    if (palette_changed)
        return true;
    int px = pointer_visible ? pointer_x() : -1;
    int py = pointer_visible ? pointer_y() : -1;
    if (px != presented_x || py != presented_y)
        return true;
    return picture_changed();
}

// Presents when the picture, pointer or palette changed, at most once a frame.
void present_if_due()
{
    long long f = frame_number();
    if (f == last_frame_checked)
        return;
    last_frame_checked = f;
    if (present_due())
        present();
}

// ---- start and end ----------------------------------------------------------

int scale_from_environment()
{
    const char *s = std::getenv("GRIDLOOM_SCALE");
    if (s && s[0] >= '1' && s[0] <= '4' && s[1] == '\0')
        return s[0] - '0';
    return 0;
}

int largest_fitting_scale()
{
    int w = 0, h = 0;
    if (get_desktop_resolution(&w, &h) != 0)
        return 1;
    for (int s = 4; s > 1; s--)
        if (VW * s <= w - DESKTOP_MARGIN_W && VH * s <= h - DESKTOP_MARGIN_H)
            return s;
    return 1;
}

bool set_mode(int s)
{
    const int depths[] = {desktop_color_depth(), 32, 24, 16};
    for (int depth : depths) {
        if (depth != 32 && depth != 24 && depth != 16 && depth != 15)
            continue;
        set_color_depth(depth);
        if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, VW * s, VH * s, 0, 0) == 0)
            return true;
    }
    return false;
}

// Allegro's keyboard opens an X input method in the environment's locale; for a
// UTF-8 locale Xlib parses a Compose table of thousands of lines first (10-18 ms
// of start-up here, against 2 ms in the C locale). The editor takes ASCII only,
// so the keyboard is opened in the C locale, which the process keeps (it never
// asks for another one).
void install_keyboard_in_c_locale()
{
    const char *old = std::getenv("LC_ALL");
    std::string saved = old ? old : "";
    setenv("LC_ALL", "C", 1);
    install_keyboard();
    if (old)
        setenv("LC_ALL", saved.c_str(), 1);
    else
        unsetenv("LC_ALL");
    setlocale(LC_ALL, "C");
}

} // namespace

int plat_open()
{
    // Without a display the X system driver refuses and Allegro falls back to no
    // system driver at all; setting a mode then would crash.
    if (allegro_init() != 0)
        return PLAT_NO_VIDEO;
    set_window_title("Gridloom");
    set_close_button_callback(on_close_button);

    int wanted = scale_from_environment();
    if (!wanted)
        wanted = largest_fitting_scale();
    scale = 0;
    for (int s = wanted; s >= 1; s--) {
        if (set_mode(s)) {
            scale = s;
            break;
        }
    }
    if (!scale) {
        allegro_exit();
        return PLAT_NO_VIDEO;
    }
    clear_to_color(screen, makecol(0, 0, 0));

    install_timer();
    if (install_mouse() < 0) {
        allegro_exit();
        return PLAT_NO_MOUSE;
    }
    // With the hardware cursor allowed, position_mouse warps the X pointer at once
    // (else ~0.3 s later). The X cursor itself stays blank over the window: the
    // pointer is only ever the one drawn into the picture.
    enable_hardware_cursor();
    install_keyboard_in_c_locale();
    keyboard_lowlevel_callback = on_key_event;

    set_color_conversion(COLORCONV_NONE);
    vscreen = create_bitmap_ex(8, VW, VH);
    shadow = create_bitmap_ex(8, VW, VH);
    frame = create_bitmap(VW, VH);
    if (scale > 1)
        band = create_bitmap(VW * scale, BAND * scale);
    if (!vscreen || !shadow || !frame || (scale > 1 && !band)) {
        allegro_exit();
        return PLAT_NO_VIDEO;
    }
    clear_to_color(vscreen, 0);
    clear_to_color(shadow, 0);
    set_mouse_sprite(nullptr);
    plat_set_mouse_range(0, 0, VW - 1, VH - 1);

    std::memcpy(shown, default_palette, sizeof shown);
    set_palette_range(shown, 0, PAL_SIZE - 1, FALSE);
    palette_changed = true;
    pointer_visible = true;
    clock_start = now_ns();
    last_frame_checked = -1;
    started = true;
    return PLAT_OK;
}

void plat_close()
{
    if (!started)
        return;
    started = false;
    keyboard_lowlevel_callback = nullptr;
    set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
    destroy_bitmap(frame);
    if (band)
        destroy_bitmap(band);
    band = nullptr;
    destroy_bitmap(shadow);
    destroy_bitmap(vscreen);
    frame = shadow = vscreen = nullptr;
    // Ends the library's threads and X connection now rather than at exit, so
    // that a later plat_open starts afresh (Allegro refuses a second init).
    allegro_exit();
}

// ---- pointer ----------------------------------------------------------------

int plat_mouse_x()
{
    return pointer_x();
}
int plat_mouse_y()
{
    return pointer_y();
}
int plat_mouse_b()
{
    return mouse_b & 3;
}

void plat_set_mouse_range(int x1, int y1, int x2, int y2)
{
    range_x1 = x1;
    range_y1 = y1;
    range_x2 = x2;
    range_y2 = y2;
    set_mouse_range(x1 * scale, y1 * scale, x2 * scale + scale - 1, y2 * scale + scale - 1);
}

// Allegro's position_mouse does not clamp to the range; the pointer is put in the
// middle of the window pixels that show picture pixel (x, y).
void plat_position_mouse(int x, int y)
{
    x = x < range_x1 ? range_x1 : x > range_x2 ? range_x2 : x;
    y = y < range_y1 ? range_y1 : y > range_y2 ? range_y2 : y;
    position_mouse(x * scale + scale / 2, y * scale + scale / 2);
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
    return scancode > 0 && scancode < KEY_MAX && key[scancode];
}
bool plat_keypressed()
{
    return keypressed();
}

int plat_readkey()
{
    while (!keypressed())
        plat_poll();
    return readkey();
}

void plat_clear_keybuf()
{
    clear_keybuf();
}

// ---- time -------------------------------------------------------------------

void plat_poll()
{
    present_if_due();
    int x = mouse_x, y = mouse_y, b = mouse_b;
    unsigned k = key_events;
    // The close request counts when it comes, not while it waits to be taken (it
    // waits for the map screen; a dialog in front must still sleep when idle).
    int c = close_requested;
    bool changed = x != seen_x || y != seen_y || b != seen_b || k != seen_keys || c != seen_close;
    seen_x = x;
    seen_y = y;
    seen_b = b;
    seen_keys = k;
    seen_close = c;
    long long now = now_ns();
    if (changed) {
        last_input_ns = now;
        return;
    }
    // Nothing happened: sleep, but wake for the next frame's present.
    long long until = clock_start + ((now - clock_start) / NS_PER_FRAME + 1) * NS_PER_FRAME;
    if (now - last_input_ns < DEEP_IDLE_AFTER_NS && now + IDLE_SLEEP_NS < until)
        until = now + IDLE_SLEEP_NS;
    sleep_until(until);
}

void plat_vsync()
{
    sleep_until(clock_start + (frame_number() + 1) * NS_PER_FRAME);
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
    set_palette_range(shown, 0, PAL_SIZE - 1, FALSE);
    palette_changed = true;
}

bool plat_take_close_request()
{
    bool r = close_requested != 0;
    close_requested = 0;
    return r;
}

void plat_set_context(const char *) {}

void plat_present_now()
{
    present();
}
