// The program's entry point: start-up, the map screen's loop, shut-down.
#include <malloc.h>

#include "app/args.h"
#include "app/init.h"
#include "app/recovery.h"
#include "model/state.h"
#include "screens/frm1.h"

int main(int argc, char **argv)
{
    // Blocks of 128 KB and more (tile sets, map copies, read buffers) are mapped
    // on their own and given back when freed: glibc's moving threshold would
    // put them in a heap after the first one is freed, and a thread's heap
    // keeps its freed top for good.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    // --help, --version, a bad option; else the files and the working directory.
    int status = args_parse(argc, argv);
    if (status >= 0)
        return status;
    status = initialize();
    if (status != 0)
        return status;
    recovery_watch_name("map", &wfile);
    recovery_start(orig_path);
    frm1_handle();
    recovery_finish();
    shutdown_editor();
    return 0;
}
