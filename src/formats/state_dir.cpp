// The editor's state folder and the few directory chores its users share (see
// state_dir.h).
#include "formats/state_dir.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

// Picks the folder from the environment alone, without touching the disk; separate helpers create,
// list and delete. Making directories recurses up to the nearest existing ancestor and creates on
// the way back, while removing a tree empties each directory through the listing helper before
// deleting it. Failure shows as an empty string, false or an empty list, but removal reports
// nothing.
std::string state_dir()
{
    // Relative values are ignored, as the base directory rules ask.
    const char *xdg = std::getenv("XDG_STATE_HOME");
    if (xdg && xdg[0] == '/')
        return std::string(xdg) + "/gridloom";
    const char *home = std::getenv("HOME");
    // A HOME of "/" adds no second slash, giving /.local/state/gridloom.
    if (home && home[0] == '/')
        return std::string(home) + (std::strcmp(home, "/") == 0 ? "" : "/") +
               ".local/state/gridloom";
    return "";
}

bool state_make_dirs(const std::string &path)
{
    if (path.empty())
        return false;
    struct stat st;
    if (stat(path.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !state_make_dirs(path.substr(0, slash)))
        return false;
    // EEXIST covers a directory that appeared after the first stat; the second stat still rejects
    // a plain file of that name.
    if (mkdir(path.c_str(), 0700) == 0 || errno == EEXIST)
        return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    return false;
}

std::string state_date_time()
{
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

std::vector<std::string> state_list(const std::string &dir)
{
    std::vector<std::string> names;
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

void state_remove_tree(const std::string &path)
{
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return;
    // lstat describes a link itself, so a link to a directory goes to unlink.
    if (S_ISDIR(st.st_mode)) {
        // The listing is complete and closed before any deletion starts.
        for (const std::string &n : state_list(path))
            state_remove_tree(path + "/" + n);
        rmdir(path.c_str());
    } else {
        unlink(path.c_str());
    }
}
