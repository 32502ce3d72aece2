// The start shared by the benchmarks that run on the scripted platform: the
// editor initialised once, in /tmp, with or without the map screen drawn.
#pragma once

#include <unistd.h>

#include "app/init.h"
#include "screens/frm1.h"
#include "scripted_platform.h"

inline void bench_start_once(bool map_screen = true)
{
    static bool done = false;
    if (done)
        return;
    done = true;
    if (chdir("/tmp") != 0)
        return;
    script::reset();
    initialize();
    if (map_screen) {
        frm1_init();
        frm1_draw();
    }
}
