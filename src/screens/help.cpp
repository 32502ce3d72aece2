// help: the About panel and the help pages. For now every entry point returns
// at once; the pages come with their own issue.
#include "screens/help.h"

void about() {}
void frm1_help() {}
void frm2_help() {}
void frm3_help() {}
void frm4_help() {}
void frm5_help() {}
void frm6_help() {}
void frm7_help() {}
