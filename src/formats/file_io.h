// Whole-file reading and safe replacing for the format readers and writers.
// Reading opens only regular files (never waits on a FIFO or device); writing
// goes to a new file in the same directory, flushed, then renamed over the old.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum FileReadResult {
    FILE_READ_OK = 0,
    FILE_READ_CANNOT_OPEN, // missing, not a regular file, or a read error
    FILE_READ_TOO_BIG,     // longer than the cap (only when the cap is strict)
};

// Reads the file at a native path into out. At most max_bytes are kept; with
// strict_cap a longer file is refused (FILE_READ_TOO_BIG) instead of cut short.
FileReadResult file_read_bytes(const std::string &native_path, size_t max_bytes, bool strict_cap,
                               std::vector<uint8_t> &out);

// Replaces (or creates) the file at a native path with the bytes: a new file in
// the same directory, written, fsynced, closed and renamed over the old one
// (unnamed until just before the rename where the file system allows; see
// save_temp.h, which also removes what killed saves left in that directory).
// A chain of symbolic links is followed to its end, and the file there is
// replaced, or created when a link names a missing file; a loop or a chain too
// deep fails, and so does another user's link in a sticky folder everyone may
// write (such as /tmp) unless it is the folder owner's: the kernel's rule for
// protected links, kept by our own resolver (nothing is written then). A read-only file (owner
// write bit clear) or a directory is never replaced, and a new file is never created under a name
// no DOS file could have (file_name_creatable). Returns 0, or non-zero on any failure, in which
// case the old file is as it was, the links stay, and no new file is left behind.
int file_replace(const std::string &native_path, const uint8_t *data, size_t size);
inline int file_replace(const std::string &native_path, const std::vector<uint8_t> &bytes)
{
    return file_replace(native_path, bytes.data(), bytes.size());
}

// As file_replace, for the editor's own state files (the recovery copy): the
// old file keeps no version in the replaced-file store, any name may be made,
// no link is followed, a folder of the state folder must pass its checks
// (state_dir.h), and the file is made 0600. The outcome is reported to
// state_health.
int file_replace_own(const std::string &native_path, const uint8_t *data, size_t size);

// The file a save of this path would replace (the end of its chain of links),
// or "" when the save would refuse it (see file_replace).
std::string file_save_target(const std::string &native_path);

// False when the last part of a path holds a space, '*' or '?': the editor's
// names are DOS names, and no DOS file has those (the file selector's "No Files"
// placeholder is one such name). Such a file is never created; an existing one
// (reached through its short alias) may still be replaced.
bool file_name_creatable(const std::string &path);

// Replaces several files as one step as far as the file system allows: every new
// file is written and flushed first, and only when all are complete are they
// renamed over the old ones. A failure before the renames leaves every old file
// as it was. Returns 0, or non-zero with failed_path (when given) naming the file.
// For gridloom-convert, whose names come from a shell: any name may be created.
// Every old file is kept in the replaced-file store as by file_replace.
struct FileOut {
    std::string native_path;
    std::vector<uint8_t> bytes;
};
int file_replace_all(const std::vector<FileOut> &files, std::string *failed_path = nullptr);

// Writes all the bytes to fd (a short write is continued). False on an error.
bool file_write_all(int fd, const uint8_t *data, size_t size);
// fsync, except in a fuzz build: its files are scratch, and a sync per input
// would cost far more than the code it checks.
int file_sync(int fd);
