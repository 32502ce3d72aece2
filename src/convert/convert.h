// gridloom-convert, the second program of the project: maps and tile sets out
// to the Tiled formats (TMX/TSX, TMJ/TSJ), CSV and PNG, and tile art in from PNG
// sheets. main() (convert/main.cpp) and the tests call convert_main.
#pragma once

#include <ostream>

// Exit status: 0 done, 1 a bad input file or a file that cannot be written
// (nothing is written then), 2 a wrong command line. Reports go to out, every
// failure as one line on err.
enum { CONVERT_OK = 0, CONVERT_BAD_INPUT = 1, CONVERT_BAD_USAGE = 2 };
int convert_main(int argc, const char *const *argv, std::ostream &out, std::ostream &err);
