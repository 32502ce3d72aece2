#!/usr/bin/env python3
# Input for the benchmark scripts, straight through Xlib and the XTest extension
# (no process per event, so the rate is what is asked for):
#   xinput.py move SECONDS RATE X Y R  - moves the pointer RATE times a second on
#                                       a circle of radius R around X, Y
#   xinput.py keylatency ROUNDS        - presses Right and Left in turn on the map
#                                       screen at scale 1 and times each key from
#                                       its release (the map screen acts on a key
#                                       when it comes up) to the moved cursor
#                                       frame on the screen
import ctypes
import ctypes.util
import math
import statistics
import sys
import time

xlib = ctypes.CDLL(ctypes.util.find_library("X11"))
xtst = ctypes.CDLL(ctypes.util.find_library("Xtst"))
xlib.XOpenDisplay.restype = ctypes.c_void_p
xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
xlib.XDefaultRootWindow.restype = ctypes.c_ulong
xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
xlib.XWarpPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                              ctypes.c_int, ctypes.c_uint, ctypes.c_uint, ctypes.c_int,
                              ctypes.c_int]
xlib.XFlush.argtypes = [ctypes.c_void_p]
xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
xlib.XKeysymToKeycode.restype = ctypes.c_ubyte
xlib.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
xlib.XGetImage.restype = ctypes.c_void_p
xlib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                           ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
xlib.XGetPixel.restype = ctypes.c_ulong
xlib.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
xlib.XFree.argtypes = [ctypes.c_void_p]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]

Z_PIXMAP = 2
ALL_PLANES = 0xFFFFFFFF
XK_LEFT, XK_RIGHT = 0xFF51, 0xFF53

display = xlib.XOpenDisplay(None)
if not display:
    sys.exit("xinput: cannot open the display")
root = xlib.XDefaultRootWindow(display)


def warp(x, y):
    xlib.XWarpPointer(display, 0, root, 0, 0, 0, 0, int(x), int(y))
    xlib.XFlush(display)


def pixel(x, y):
    image = xlib.XGetImage(display, root, x, y, 1, 1, ALL_PLANES, Z_PIXMAP)
    value = xlib.XGetPixel(image, 0, 0) & 0xFFFFFF
    # XImage: its data pointer sits after width, height, xoffset, format (4 ints).
    data = ctypes.cast(image + 16, ctypes.POINTER(ctypes.c_void_p))[0]
    xlib.XFree(ctypes.c_void_p(data))
    xlib.XFree(ctypes.c_void_p(image))
    return value


def key(keysym, down):
    xtst.XTestFakeKeyEvent(display, xlib.XKeysymToKeycode(display, keysym), 1 if down else 0, 0)
    xlib.XFlush(display)


def move(seconds, rate, cx, cy, r):
    step = 1.0 / rate
    start = time.monotonic()
    n = 0
    while True:
        t = start + n * step
        if t - start >= seconds:
            break
        delay = t - time.monotonic()
        if delay > 0:
            time.sleep(delay)
        a = n * 0.05
        warp(cx + r * math.cos(a), cy + r * math.sin(a))
        n += 1
    print(f"{n} pointer moves in {time.monotonic() - start:.2f} s")


# The right edge of the cursor frame of view cell (1, 0) at scale 1: light when the cell is
# selected, the gap's medium grey when not.
FRAME_X, FRAME_Y = 30 + 2 * 33 - 1, 52 - 1
LIGHT, MEDIUM = 0xD3D3D3, 0x828282


def wait_for(colour, limit):
    while time.monotonic() < limit:
        if pixel(FRAME_X, FRAME_Y) == colour:
            return time.monotonic()
        time.sleep(0.0002)
    return None


def keylatency(rounds):
    warp(400, 300)
    time.sleep(0.3)
    if pixel(FRAME_X, FRAME_Y) != MEDIUM:
        sys.exit("xinput: the map screen is not up at scale 1")
    times = []
    for i in range(rounds):
        keysym, colour = (XK_RIGHT, LIGHT) if i % 2 == 0 else (XK_LEFT, MEDIUM)
        key(keysym, True)
        time.sleep(0.03)
        t0 = time.monotonic()
        key(keysym, False)
        t1 = wait_for(colour, t0 + 1.0)
        if t1 is None:
            sys.exit(f"xinput: press {i + 1} changed nothing within 1 s")
        times.append((t1 - t0) * 1000)
        # Idle long enough for the program to fall back to its deepest wait.
        time.sleep(0.5)
    times.sort()
    print(f"key up to picture: median {statistics.median(times):.1f} ms, "
          f"min {times[0]:.1f}, max {times[-1]:.1f} ms over {rounds} presses")


if sys.argv[1] == "move":
    move(float(sys.argv[2]), float(sys.argv[3]), *(float(v) for v in sys.argv[4:7]))
elif sys.argv[1] == "keylatency":
    keylatency(int(sys.argv[2]))
else:
    sys.exit("usage: xinput.py move SECONDS RATE X Y R | keylatency ROUNDS")
