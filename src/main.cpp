// The program's entry point: start-up, the map screen's loop, shut-down.
#include "core/init.h"
#include "screens/frm1.h"

int main()
{
    int status = initialize();
    if (status != 0)
        return status;
    frm1_handle();
    shutdown_editor();
    return 0;
}
