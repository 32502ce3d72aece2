// The command line's way back to the versions a save replaced:
//     gridloom --versions FILE      the kept versions of FILE, newest first
//     gridloom --restore FILE [N]   version N (1, the newest, by default) back
//                                   in place of FILE through the safe save, so
//                                   the file it replaces is kept as a version
// Neither opens a window. args_parse hands them the arguments from the option on.
#pragma once

#include <string>
#include <vector>

// args: the option ("--versions" or "--restore") and what follows it. Prints
// what it did on stdout, or a clear error on stderr; returns 0, 1 (no such
// file's versions, no such version, the file cannot be written) or 2 (bad
// usage: a missing FILE, a number that is not one, extra arguments).
int versions_command(const std::vector<std::string> &args);
// The lines of --help that name the state folder, where it really is.
std::string versions_help_lines();
