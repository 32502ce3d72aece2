// The live platform's direct words with Xlib: an error handler that lets a
// harmless late error pass (installed by plat_open before SDL's video starts),
// and XOpenDisplay taking the atoms SDL will ask for in one round trip. Kept in
// their own file so Xlib's macros stay out of the rest of the platform.
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <dlfcn.h>

namespace
{

XErrorHandler previous_handler = nullptr;

// SDL wakes its own event wait by sending the window a client message over a
// second display connection. When the last key press (the one that quits) makes
// it send one, the server can take the window's destruction from the main
// connection first; the message then fails with BadWindow, reported when that
// connection closes, and Xlib's default handler would end the program with
// status 1 after a clean quit. Nothing was lost: the message only woke a wait.
int ignore_late_wakeup(Display *display, XErrorEvent *error)
{
    if (error->request_code == X_SendEvent && error->error_code == BadWindow)
        return 0;
    return previous_handler ? previous_handler(display, error) : 0;
}

} // namespace

void plat_live_install_x_error_handler()
{
    XErrorHandler old = XSetErrorHandler(ignore_late_wakeup);
    if (old != ignore_late_wakeup)
        previous_handler = old;
}

// SDL's X11 driver asks the server for about 45 atoms as it starts and opens
// its window, one round trip each (50-100 us apiece here, more on a busy
// server: 2-4 ms in all). Xlib keeps the atoms of each connection in a cache
// that XInternAtoms fills for many names in one round trip, so every display
// connection the process opens gets the names SDL asks for before SDL sees it.
// A name missing here is asked for as before; one SDL no longer asks for only
// takes its place in that one request. (Those SDL asks for only where they
// exist, such as _MOTIF_WM_HINTS, stay out: they must not be made here.)
namespace
{

const char *const SDL_ATOMS[] = {
    "WM_PROTOCOLS",
    "WM_DELETE_WINDOW",
    "WM_TAKE_FOCUS",
    "WM_NAME",
    "_NET_WM_STATE",
    "_NET_WM_STATE_HIDDEN",
    "_NET_WM_STATE_FOCUSED",
    "_NET_WM_STATE_MAXIMIZED_VERT",
    "_NET_WM_STATE_MAXIMIZED_HORZ",
    "_NET_WM_STATE_FULLSCREEN",
    "_NET_WM_STATE_ABOVE",
    "_NET_WM_STATE_SKIP_TASKBAR",
    "_NET_WM_STATE_SKIP_PAGER",
    "_NET_WM_ALLOWED_ACTIONS",
    "_NET_WM_ACTION_FULLSCREEN",
    "_NET_WM_NAME",
    "_NET_WM_ICON_NAME",
    "_NET_WM_ICON",
    "_NET_WM_PING",
    "_NET_WM_WINDOW_OPACITY",
    "_NET_WM_USER_TIME",
    "_NET_ACTIVE_WINDOW",
    "_NET_FRAME_EXTENTS",
    "_SDL_WAKEUP",
    "UTF8_STRING",
    "PRIMARY",
    "XdndEnter",
    "XdndPosition",
    "XdndStatus",
    "XdndTypeList",
    "XdndActionCopy",
    "XdndDrop",
    "XdndFinished",
    "XdndSelection",
    "XKLAVIER_STATE",
    "_NET_SUPPORTING_WM_CHECK",
    "EDID",
    "WM_LOCALE_NAME",
    "_NET_WM_PID",
    "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_NORMAL",
    "STRING",
    "XdndAware",
};
constexpr int SDL_ATOM_COUNT = sizeof SDL_ATOMS / sizeof SDL_ATOMS[0];

} // namespace

extern "C" Display *XOpenDisplay(const char *name)
{
    using Open = Display *(*)(const char *);
    static const Open xlib_open = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "XOpenDisplay"));
    Display *display = xlib_open ? xlib_open(name) : nullptr;
    if (display) {
        Atom atoms[SDL_ATOM_COUNT];
        XInternAtoms(display, const_cast<char **>(SDL_ATOMS), SDL_ATOM_COUNT, False, atoms);
    }
    return display;
}
