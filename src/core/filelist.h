// The file list shared by the file selector (frm4) and the palette editor's own
// list: the listed entries and the window onto them. Each screen refills it when
// it opens; nothing carries over between the two.
#pragma once

#include <string>
#include <vector>

enum {
    FILELIST_NAME_MAX = 12, // a DOS short name: 8 + "." + 3
    FILELIST_RESERVE = 384, // room made up front; a larger directory grows the list
};

struct FileListEntry {
    char name[FILELIST_NAME_MAX + 1]; // zero-terminated
    unsigned char attrib;             // the DOS attribute byte (0x10 directory)
    long size;                        // bytes; used by the palette editor's list
};

extern std::vector<FileListEntry> filelist; // in listing order
extern int numfiles;                        // entries in filelist (kept equal to its size)
extern int curlist;                         // index of the entry on the first visible row
extern int curfile;                         // selected row within the visible window

// Empty the list (numfiles 0); the window is left alone.
void filelist_clear();
// Append an entry; a name longer than 12 characters is cut to 12.
void filelist_add(const std::string &name, unsigned char attrib, long size);
