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
    std::string name;     // at most 12 characters: the real name or its short alias
    unsigned char attrib; // 0x10 directory, 0x20 file, plus 0x01 / 0x02
    long size;            // bytes (0 for a directory)
};

// Set up the four drives; C: becomes current, at start_dir. Call once at start-up.
void dos_init(const std::string &start_dir);
// Tests: put the drives' roots elsewhere ("" leaves a drive without a root).
// C: starts at start_dir when that lies within C:'s root, else at C:'s root.
void dos_init_roots(const std::string &a, const std::string &c, const std::string &d,
                    const std::string &e, const std::string &start_dir);

int dos_getdrive();           // 1 = A:, 3 = C:, 4 = D:, 5 = E:
void dos_setdrive(int drive); // stays where it was when the drive cannot be entered
// The current directory of the current drive as the user sees it: "C:\\" at the
// root, else "C:\\home\\ann\\maps" with each directory under the name the lists
// show it by (its real name, or its short alias when it has one), so that
// dos_chdir(dos_getcwd_display()) comes back to the same place.
std::string dos_getcwd_display();
// The same as a native absolute path ("/home/ann/maps").
std::string dos_getcwd_native();
// Change directory, relative to the current drive (or on the named drive: "D:x"
// changes D:'s current directory and leaves the current drive alone, as DOS does).
// Returns 0 on success, -1 when it cannot be entered (nothing changes then).
int dos_chdir(const std::string &name);

// The native absolute path a DOS name stands for (drive prefix, \ or /, . and ..,
// short aliases, and a name that differs from exactly one real name only in case),
// or "" when it names nothing that can be reached (an empty name, a drive without
// a root, a directory on the way that does not exist). The last part need not
// exist yet: it then stands as typed, so a new file can be created.
std::string dos_resolve(const std::string &name);

// Search a directory, in the order of the names shown (case-insensitive). The
// pattern's last part is a plain name or a wildcard ("*.mp"; "*.*" also takes names
// without a dot); anything before it ("sub\\", "D:\\maps\\") names the directory,
// else the current one is searched. Mask as for _dos_findfirst: directories only
// with DOS_A_SUBDIR in the mask, hidden names only with DOS_A_HIDDEN; read-only
// files always. Patterns match the real name or the alias, case-insensitively.
// Only directories and regular files (symbolic links followed) are listed; nothing
// is opened but the directory. A directory that cannot be read gives no entries.
std::vector<DosEntry> dos_search(const std::string &pattern, unsigned attrmask);

// How many times a directory has been read from the disk so far; a listing of
// an unchanged directory comes from memory (for tests and benchmarks).
unsigned long dos_directory_reads();
