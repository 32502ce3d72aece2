// The live platform's one direct word with Xlib: an error handler that lets a
// harmless late error pass. Kept in its own file so Xlib's macros stay out of
// the rest of the platform. Installed by plat_open before SDL's video starts.
#include <X11/Xlib.h>
#include <X11/Xproto.h>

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
