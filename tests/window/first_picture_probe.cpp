// For the window tests: waits until a window named "Gridloom" is viewable, then,
// after the given milliseconds, prints the colour of one screen pixel ("r,g,b").
// The first moment a person can see the window, and what it shows then.
// Usage: first_picture_probe X Y DELAY_MS
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace
{

bool named_gridloom_viewable(Display *d, Window w)
{
    char *name = nullptr;
    bool match = XFetchName(d, w, &name) && name && std::strcmp(name, "Gridloom") == 0;
    if (name)
        XFree(name);
    XWindowAttributes a;
    return match && XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable;
}

bool any_viewable(Display *d, Window w, int depth)
{
    if (named_gridloom_viewable(d, w))
        return true;
    Window root, parent, *kids = nullptr;
    unsigned n = 0;
    if (depth > 3 || !XQueryTree(d, w, &root, &parent, &kids, &n))
        return false;
    bool found = false;
    for (unsigned i = 0; i < n && !found; i++)
        found = any_viewable(d, kids[i], depth + 1);
    if (kids)
        XFree(kids);
    return found;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4)
        return 2;
    int x = std::atoi(argv[1]), y = std::atoi(argv[2]), delay = std::atoi(argv[3]);
    Display *d = XOpenDisplay(nullptr);
    if (!d)
        return 1;
    Window root = DefaultRootWindow(d);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!any_viewable(d, root, 0)) {
        if (std::chrono::steady_clock::now() > until)
            return 1;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    XImage *im = XGetImage(d, root, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!im)
        return 1;
    unsigned long p = XGetPixel(im, 0, 0);
    std::printf("%lu,%lu,%lu\n", (p >> 16) & 255, (p >> 8) & 255, p & 255);
    XDestroyImage(im);
    XCloseDisplay(d);
    return 0;
}
