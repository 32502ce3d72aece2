// The converter's tests run gridloom-convert's command line in process, with
// its output and errors caught.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "convert/convert.h"

struct Result {
    int status;
    std::string out, err;
};

// gridloom-convert with these arguments (the program's name is put first).
inline Result run(std::vector<std::string> args)
{
    args.insert(args.begin(), "gridloom-convert");
    std::vector<const char *> argv;
    for (const std::string &a : args)
        argv.push_back(a.c_str());
    std::ostringstream out, err;
    int status = convert_main(int(argv.size()), argv.data(), out, err);
    return Result{status, out.str(), err.str()};
}
