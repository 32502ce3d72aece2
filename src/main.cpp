// The program's entry point: start-up, the map screen's loop, shut-down.
#include "core/args.h"
#include "core/init.h"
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
    frm1_handle();
    shutdown_editor();
    return 0;
}
