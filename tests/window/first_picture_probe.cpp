// For the window tests: waits until a window named "Gridloom" is viewable, then,
// after the given milliseconds, prints the colour of one screen pixel ("r,g,b").
// The first moment a person can see the window, and what it shows then. With a
// reference pixel, it waits further until that pixel is no longer black (the X
// server has drawn a picture into the new window, which is black before that)
// and reads both in one image.
// Usage: first_picture_probe X Y DELAY_MS [REF_X REF_Y]
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <algorithm>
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
    if (argc != 4 && argc != 6)
        return 2;
    int x = std::atoi(argv[1]), y = std::atoi(argv[2]), delay = std::atoi(argv[3]);
    const bool ref = argc == 6;
    int rx = ref ? std::atoi(argv[4]) : x, ry = ref ? std::atoi(argv[5]) : y;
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
    // One image holding the pixel and the reference, so both come from one moment.
    int x0 = std::min(x, rx), y0 = std::min(y, ry);
    unsigned w = std::abs(x - rx) + 1, h = std::abs(y - ry) + 1;
    XImage *im = nullptr;
    for (;;) {
        im = XGetImage(d, root, x0, y0, w, h, AllPlanes, ZPixmap);
        if (!im)
            return 1;
        if (!ref || (XGetPixel(im, rx - x0, ry - y0) & 0xffffff) != 0)
            break;
        XDestroyImage(im);
        if (std::chrono::steady_clock::now() > until)
            return 1;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    unsigned long p = XGetPixel(im, x - x0, y - y0);
    std::printf("%lu,%lu,%lu\n", (p >> 16) & 255, (p >> 8) & 255, p & 255);
    XDestroyImage(im);
    XCloseDisplay(d);
    return 0;
}
