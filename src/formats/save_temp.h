// The temporary files of a save (file_io's file_replace and file_replace_all):
// the bytes go first into an unnamed file in the target's directory where the
// file system has them (O_TMPFILE), which gets a name only just before it is
// renamed over the target; elsewhere into a named file from the start. Every
// name carries the writer's process id and start time,
//     .gridloom-save-<pid>-<start>-XXXXXX
// (start: the process's start in clock ticks after boot, field 22 of
// /proc/<pid>/stat, 0 when unknown; XXXXXX six letters or digits), for people
// to tell whose it is. The writer holds an exclusive lock (flock) on the file
// from its making to its rename, so that a later save into the directory can
// remove what a killed writer left: a file whose lock it can take at once.
// That holds across pid namespaces (containers, sandboxes) and reboots.
#pragma once

#include <string>
#include <sys/types.h>

// A file being written for a save: fd open for writing; path is its name in the
// directory ("" while it is unnamed); lock_fd holds the writer's lock (the same
// open file as fd, so fd may be closed first to see its close succeed) until
// save_temp_unlock, called once the file is renamed or removed.
struct SaveTemp {
    int fd = -1;
    int lock_fd = -1;
    std::string path;
};

// Creates the file for a save in dir with the given permission bits: unnamed
// when the file system allows it (and named_only is false), else named; locked
// (see above) until its fd is closed. False (nothing left) on failure.
bool save_temp_create(const std::string &dir, mode_t mode, bool named_only, SaveTemp &t);
// Lets go of the writer's lock (closes lock_fd).
void save_temp_unlock(SaveTemp &t);
// Gives an unnamed file its temporary name in dir (a named one keeps its own).
// False when that cannot be done (no /proc, say); the file stays unnamed.
bool save_temp_link(const std::string &dir, SaveTemp &t);

// Removes from dir the temporary files of writers that no longer run: only
// regular files of our user whose whole name has the form above and whose
// writer's lock can be taken without waiting. A file whose lock is held (its
// writer runs, in any process), or that cannot be opened, stays; so does every
// other file, and every file of this process's own (its id and start time).
void save_temp_sweep(const std::string &dir);

// True when name has the form above; pid and start are taken from it.
bool save_temp_parse_name(const std::string &name, long *pid, unsigned long long *start);
// The start time of a running process as the names carry it (0 when unknown).
unsigned long long save_temp_start_of(long pid);

// For tests: with false, every save writes a named temporary file from the
// start, as on a file system without unnamed files. (Default true.)
void save_temp_allow_unnamed(bool allow);
