// The previous version of every file a save replaces, kept where the user's own
// folders never see it: <state folder>/replaced/<the file's absolute path>/, one
// folder per original path holding its last REPLACED_KEEP versions as ordinary
// files named by date and time (YYYYmmdd-HHMMSS-NNN plus the original extension),
// so the editor loads them again like any other. Called by file_io's safe replace
// just before its rename, and once more when the rename is done or has failed.
#pragma once

#include <string>

constexpr int REPLACED_KEEP = 10;

// When target is a regular file outside the state folder, copies its bytes into
// its folder of versions and returns the copy's path; else "" (nothing to keep,
// no state folder, or the copy could not be made: a save never fails for that).
std::string replaced_keep(const std::string &target);
// After the rename: saved, the folder keeps only its last REPLACED_KEEP versions;
// not saved, the copy made for it is removed again (a failed save keeps nothing).
void replaced_done(const std::string &kept, bool saved);
// The folder that holds the versions of the file at this path ("" without a
// state folder).
std::string replaced_folder(const std::string &original);
