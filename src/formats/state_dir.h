// Where the editor keeps what it writes for itself (the recovery copy, the files
// a save replaced): $XDG_STATE_HOME/gridloom, else ~/.local/state/gridloom.
// Used by the recovery copy (model/recovery_files) and the replaced-file store.
#pragma once

#include <string>
#include <vector>

// The state folder's path (not created), or "" when there is no home: neither an
// absolute XDG_STATE_HOME nor an absolute HOME.
std::string state_dir();
// Makes a directory and every missing one above it (mode 0700 for new ones).
// True when it exists as a directory afterwards.
bool state_make_dirs(const std::string &path);
// The local date and time as YYYYmmdd-HHMMSS, for names that sort by age.
std::string state_date_time();
// The names in a directory (no "." or ".."), sorted; empty when it cannot be read.
std::vector<std::string> state_list(const std::string &dir);
// Removes a file or a whole tree (links are removed, never followed).
void state_remove_tree(const std::string &path);
