// DOS drives, directories and the directory search, on the real file system.
// A: removable media, C: the whole file system, D: the home directory, E: the
// start-up directory. Each drive keeps its own current directory; the process's
// working directory always follows the current drive's. Names the user types or
// picks go through dos_resolve before any open or create.
#pragma once

#include <string>
#include <vector>

enum {
    DOS_A_RDONLY = 0x01,
    DOS_A_HIDDEN = 0x02,
    DOS_A_SYSTEM = 0x04,
    DOS_A_SUBDIR = 0x10,
    DOS_A_ARCH = 0x20,
};

struct DosEntry {
    std::string name;      // at most 12 characters: the real name or its short alias
    unsigned char attrib;  // 0x10 directory, 0x20 file, plus 0x01 / 0x02
    long size;             // bytes (0 for a directory)
};

// Set up the four drives; C: becomes current, at start_dir. Call once at start-up.
void dos_init(const std::string &start_dir);
// Tests: put the drives' roots elsewhere ("" leaves a drive without a root).
void dos_init_roots(const std::string &a, const std::string &c, const std::string &d,
                    const std::string &e, const std::string &start_dir);

int dos_getdrive();            // 1 = A:, 3 = C:, 4 = D:, 5 = E:
void dos_setdrive(int drive);  // stays where it was when the drive cannot be entered
// The current directory of the current drive as the user sees it ("C:\\HOME\\X").
std::string dos_getcwd_display();
// The same as a native path.
std::string dos_getcwd_native();
// Change directory, relative to the current drive (or on the named drive).
// Returns 0 on success, -1 when it cannot be entered (nothing changes then).
int dos_chdir(const std::string &name);

// The native path a DOS name stands for (drive prefix, \ or /, . and .., short
// aliases), or "" when it names nothing that can be reached.
std::string dos_resolve(const std::string &name);

// Search the current directory, in name order. Mask as for _dos_findfirst:
// directories only with DOS_A_SUBDIR in the mask, hidden names only with
// DOS_A_HIDDEN; read-only files always. Patterns match case-insensitively.
std::vector<DosEntry> dos_search(const std::string &pattern, unsigned attrmask);
