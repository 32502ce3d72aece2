// Entry point of gridloom-convert (see convert.h).
#include <iostream>

#include "convert/convert.h"

int main(int argc, char **argv)
{
    return convert_main(argc, argv, std::cout, std::cerr);
}
