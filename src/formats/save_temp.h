// The temporary files of a save (file_io's file_replace and file_replace_all):
// the bytes go first into an unnamed file in the target's directory where the
// file system has them (O_TMPFILE), which gets a name only just before it is
// renamed over the target; elsewhere into a named file from the start. Every
// name carries the writer's process id and start time,
//     .gridloom-save-<pid>-<start>-XXXXXX
// (start: the process's start in clock ticks after boot, field 22 of
// /proc/<pid>/stat, 0 when unknown; XXXXXX six letters or digits), so that a
// later save into the directory can remove what a killed writer left.
#pragma once

#include <string>
#include <sys/types.h>

// A file being written for a save: fd open for writing; path is its name in the
// directory ("" while it is unnamed).
struct SaveTemp {
    int fd = -1;
    std::string path;
};

// Creates the file for a save in dir with the given permission bits: unnamed
// when the file system allows it (and named_only is false), else named. False
// (nothing left) on failure.
bool save_temp_create(const std::string &dir, mode_t mode, bool named_only, SaveTemp &t);
// Gives an unnamed file its temporary name in dir (a named one keeps its own).
// False when that cannot be done (no /proc, say); the file stays unnamed.
bool save_temp_link(const std::string &dir, SaveTemp &t);

// Removes from dir the temporary files of writers that no longer run: only
// regular files of our user whose whole name has the form above and whose
// process is gone (no process has that id, or it is a zombie, or the one that
// has it started at another time: the id was reused). A file of a process that
// runs, or whose state cannot be read, stays; so does every other file.
void save_temp_sweep(const std::string &dir);

// True when name has the form above; pid and start are taken from it.
bool save_temp_parse_name(const std::string &name, long *pid, unsigned long long *start);
// The start time of a running process as the names carry it (0 when unknown).
unsigned long long save_temp_start_of(long pid);

// For tests: with false, every save writes a named temporary file from the
// start, as on a file system without unnamed files. (Default true.)
void save_temp_allow_unnamed(bool allow);
