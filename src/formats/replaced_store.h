// The previous version of every file a save replaces, kept where the user's own
// folders never see it: <state folder>/replaced/<the file's absolute path>/, one
// folder per original path holding its last REPLACED_KEEP versions as ordinary
// files named <local date>-<time>-<number> plus the original extension
// (YYYYmmdd-HHMMSS-NNN.mp, NNN counting up in each folder, three digits or
// more), so the editor loads them again like any other. The number, not the
// time, orders them (a clock set back, or a change of daylight saving time,
// never makes a newer version look older). Each version is written under a
// temporary name, synced and then renamed: a version is whole or not there.
// Called by file_io's safe replace just before its rename, and once more when
// the rename is done or has failed. Every attempt is reported to state_health.
#pragma once

#include <ctime>
#include <string>
#include <vector>

constexpr int REPLACED_KEEP = 10;

// When target is a regular file outside the state folder, copies its bytes into
// its folder of versions and returns the copy's path; else "" (nothing to keep,
// no state folder, or the copy could not be made: a save never fails for that).
// When the state folder is full, the oldest versions of the file make room.
std::string replaced_keep(const std::string &target);
// After the rename: saved, the folder keeps only its last REPLACED_KEEP versions;
// not saved, the copy made for it is removed again (a failed save keeps nothing).
void replaced_done(const std::string &kept, bool saved);
// The folder that holds the versions of the file at this path ("" without a
// state folder).
std::string replaced_folder(const std::string &original);

// One kept version of a file.
struct ReplacedVersion {
    std::string path;
    unsigned long long number = 0; // the number in its name (larger is newer)
    long long size = 0;
    std::time_t kept = 0; // when it was kept (the file's time)
};
// The kept versions of the file at this path, newest first (a version's folder
// that is a link or another user's gives none).
std::vector<ReplacedVersion> replaced_versions(const std::string &original);
