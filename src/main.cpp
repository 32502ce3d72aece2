// The program's entry point: start-up, the map screen's loop, shut-down.
#include "app/args.h"
#include "app/init.h"
#include "app/recovery.h"
#include "model/state.h"
#include "screens/frm1.h"

int main(int argc, char **argv)
{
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
