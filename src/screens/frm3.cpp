// frm3: the tile image editor. For now it returns at once; the editor comes
// with its own issue.
#include "screens/frm3.h"

void frm3_handle() {}
