// Where the editor keeps what it writes for itself (the recovery copy, the files
// a save replaced): $XDG_STATE_HOME/gridloom, else ~/.local/state/gridloom.
// Used by the recovery copy (model/recovery_files) and the replaced-file store.
#pragma once

#include <string>
#include <vector>

// What is kept there is the user's alone: the state folder and every folder
// below it are real folders (never links) of the user, mode 0700 (a looser
// folder of ours is tightened when it is opened), and every file is 0600. A
// state folder, or a folder below it, that is a link or is owned by another
// user is refused. Folders are walked from the state folder's root with
// openat and O_NOFOLLOW; once a chain is checked, nobody else can change it.

// The state folder's path (not created), or "" when there is no home: neither an
// absolute XDG_STATE_HOME nor an absolute HOME.
std::string state_dir();

// Opens a folder of the state folder (rel "" for the state folder itself, else
// a relative path below it such as "replaced/home/ann"), checking every folder
// on the way as above; with make, missing ones are made (0700). Returns a file
// descriptor of the folder (the caller closes it), or -1 with why set to the
// reason for state_health_report ("state folder not writable", "state folder
// full", "state folder not usable" (a file where a folder should be), "state
// folder is a link", "state folder owned by another user", "no home folder").
// made, when given, gets the folders this call made (relative paths, outermost
// first), for undoing.
int state_open_dir(const std::string &rel, bool make, std::string *why,
                   std::vector<std::string> *made = nullptr);
// As state_open_dir for an absolute path inside the state folder (or the state
// folder itself); -1 for a path outside it ("not in the state folder").
int state_open_path(const std::string &path, bool make, std::string *why);
// Makes a directory of the state folder and every missing one above it (0700),
// checked as above. True when it is a usable folder afterwards; a failure is
// reported to state_health. A path outside the state folder is made as it is
// (0700 for new folders), without the checks.
bool state_make_dirs(const std::string &path);
// Opens a file in a folder of the state folder (path absolute; its folders are
// checked as above when it is inside the state folder) with O_NOFOLLOW: flags
// as for open (O_CREAT makes it 0600); a file of ours that is looser than 0600
// is tightened, one of another user refused. -1 on failure.
int state_open_file(const std::string &path, int flags);
// Tightens the files of ours in a folder of the state folder (path absolute,
// inside it) that others may read or write to 0600 (links are left alone).
void state_tighten_files(const std::string &path);
// The reason state_health is told for a failure with this errno.
std::string state_error_reason(int err);
// The local date and time as YYYYmmdd-HHMMSS, for names people read.
std::string state_date_time();
// The names in a directory (no "." or ".."), sorted; empty when it cannot be read.
std::vector<std::string> state_list(const std::string &dir);
// As state_list for an open directory (the descriptor stays open).
std::vector<std::string> state_list_at(int dirfd);
// Removes a file or a whole tree (links are removed, never followed).
void state_remove_tree(const std::string &path);
