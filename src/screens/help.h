// help: the About panel and the help page of every screen (F1). Each screen
// calls its own entry point; the page puts back what it covered and leaves the
// caller's pointer range as it was.
#pragma once

// Every help page covers (10, 10)-(629, 469); its "Done" is (584, 449)-(624, 464).
// The About panel covers the right half, (320, 0)-(639, 479); its "Done" is
// (590, 455)-(630, 470).

void about();
void frm1_help();          // map screen
void frm2_help();          // palette editor
void frm3_help();          // tile image editor
void frm4_help();          // file selector
void frm5_help();          // tile set browser
void frm6_help();          // size settings
void frm7_help();          // cell attributes
void frm1_overview_help(); // the map screen's overview (O)
