// Storage of the shared file list (see filelist.h). Filled by the file selector
// and the palette editor's list; the list grows as far as a directory needs.
#include "core/filelist.h"

#include <cstring>

std::vector<FileListEntry> filelist;
int numfiles = 0, curlist = 0, curfile = 0;

void filelist_clear()
{
    filelist.clear();
    filelist.reserve(FILELIST_RESERVE);
    numfiles = 0;
}

void filelist_add(const std::string &name, unsigned char attrib, long size)
{
    FileListEntry e;
    std::memset(&e, 0, sizeof e);
    name.copy(e.name, FILELIST_NAME_MAX);
    e.attrib = attrib;
    e.size = size;
    filelist.push_back(e);
    numfiles = static_cast<int>(filelist.size());
}
