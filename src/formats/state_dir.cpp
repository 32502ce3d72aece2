// The editor's state folder and the few directory chores its users share (see
// state_dir.h).
//
// Sections: walking the folder | opening in it | dates and listings
#include "formats/state_dir.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "formats/state_health.h"

// ---- walking the folder -----------------------------------------------------

namespace
{

const char NOT_WRITABLE[] = "state folder not writable";
const char FULL[] = "state folder full";
const char A_LINK[] = "state folder is a link";
const char NOT_OURS[] = "state folder owned by another user";
const char NOT_USABLE[] = "state folder not usable";
const char NO_HOME[] = "no home folder";
const char OUTSIDE[] = "not in the state folder";

void set_why(std::string *why, const char *text)
{
    if (why)
        *why = text;
}

// Makes a directory the user's own chain leads to (the base the state folder
// lies in, such as ~/.local/state): links there are the user's to set.
bool make_base(const std::string &path)
{
    struct stat st;
    if (stat(path.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !make_base(path.substr(0, slash)))
        return false;
    if (mkdir(path.c_str(), 0700) == 0 || errno == EEXIST)
        return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    return false;
}

// An opened folder of the state folder: the user's (uid, else refused), and
// tightened to the owner alone when it is looser.
bool check_dir(int fd, uid_t uid, std::string *why)
{
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode)) {
        set_why(why, NOT_USABLE);
        return false;
    }
    if (st.st_uid != uid) {
        set_why(why, NOT_OURS);
        return false;
    }
    if ((st.st_mode & 077) != 0 && fchmod(fd, st.st_mode & 07700) != 0) {
        set_why(why, NOT_WRITABLE);
        return false;
    }
    return true;
}

// Opens the folder name in parent (making it with make), never through a link;
// it must be uid's (check_dir).
int open_below(int parent, const char *name, uid_t uid, bool make, bool *made, std::string *why)
{
    for (int tries = 0; tries < 3; tries++) {
        int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            if (check_dir(fd, uid, why))
                return fd;
            close(fd);
            return -1;
        }
        int err = errno;
        struct stat st;
        if (fstatat(parent, name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
            set_why(why, S_ISLNK(st.st_mode) ? A_LINK : NOT_USABLE); // a link, or a file
            return -1;
        }
        if (err != ENOENT || !make) {
            if (why)
                *why = err == ENOENT ? std::string() : state_error_reason(err);
            return -1;
        }
        if (mkdirat(parent, name, 0700) == 0) {
            *made = true;
        } else if (errno != EEXIST) {
            if (why)
                *why = state_error_reason(errno);
            return -1;
        }
    }
    set_why(why, NOT_USABLE);
    return -1;
}

} // namespace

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

std::string state_error_reason(int err)
{
    switch (err) {
    case ENOSPC:
    case EDQUOT:
        return FULL;
    case EACCES:
    case EPERM:
    case EROFS:
        return NOT_WRITABLE;
    case ELOOP:
        return A_LINK;
    default: // a file where a folder should be, and the like
        return NOT_USABLE;
    }
}

// ---- opening in it ----------------------------------------------------------

int state_open_dir(const std::string &rel, bool make, std::string *why,
                   std::vector<std::string> *made)
{
    std::string root = state_dir();
    if (root.empty()) {
        set_why(why, NO_HOME);
        return -1;
    }
    std::string base = root.substr(0, root.rfind('/'));
    if (base.empty())
        base = "/";
    errno = 0;
    if (make && !make_base(base)) {
        if (why)
            *why = state_error_reason(errno);
        return -1;
    }
    int fd = open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        if (why)
            *why = errno == ENOENT && !make ? std::string() : state_error_reason(errno);
        return -1;
    }
    // The state folder's own name, then each part of rel.
    std::vector<std::string> parts{root.substr(root.rfind('/') + 1)};
    for (size_t at = 0; at <= rel.size();) {
        size_t slash = rel.find('/', at);
        if (slash == std::string::npos)
            slash = rel.size();
        std::string part = rel.substr(at, slash - at);
        if (part == "..") {
            close(fd);
            set_why(why, NOT_USABLE);
            return -1;
        }
        if (!part.empty() && part != ".")
            parts.push_back(part);
        at = slash + 1;
    }
    std::string walked; // rel as far as it is open
    const uid_t uid = geteuid();
    for (size_t i = 0; i < parts.size(); i++) {
        bool new_one = false;
        int next = open_below(fd, parts[i].c_str(), uid, make, &new_one, why);
        close(fd);
        if (next < 0)
            return -1;
        fd = next;
        if (i > 0)
            walked += (walked.empty() ? "" : "/") + parts[i];
        if (new_one && made && i > 0)
            made->push_back(walked);
    }
    return fd;
}

int state_open_path(const std::string &path, bool make, std::string *why)
{
    std::string root = state_dir();
    if (root.empty()) {
        set_why(why, OUTSIDE); // there is no state folder to be in
        return -1;
    }
    if (path == root)
        return state_open_dir("", make, why);
    if (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
        path[root.size()] == '/')
        return state_open_dir(path.substr(root.size() + 1), make, why);
    set_why(why, OUTSIDE);
    return -1;
}

bool state_make_dirs(const std::string &path)
{
    std::string why;
    int fd = state_open_path(path, true, &why);
    if (fd >= 0) {
        close(fd);
        return true;
    }
    if (why == OUTSIDE)
        return !path.empty() && make_base(path); // not the state folder's: no checks
    state_health_report(false, why);
    return false;
}

int state_open_file(const std::string &path, int flags)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        errno = EINVAL;
        return -1;
    }
    std::string why;
    int dfd = state_open_path(path.substr(0, slash), false, &why);
    if (dfd < 0 && why == OUTSIDE) {
        dfd = AT_FDCWD; // not the state folder's: only the file itself is checked
    } else if (dfd < 0) {
        errno = why == A_LINK ? ELOOP : why == NOT_OURS ? EPERM : EACCES;
        return -1;
    }
    const char *name = dfd == AT_FDCWD ? path.c_str() : path.c_str() + slash + 1;
    int fd = openat(dfd, name, flags | O_NOFOLLOW | O_CLOEXEC, 0600);
    int err = errno;
    if (dfd != AT_FDCWD)
        close(dfd);
    if (fd < 0) {
        errno = err;
        return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() ||
        ((st.st_mode & 077) != 0 && fchmod(fd, st.st_mode & 0600) != 0)) {
        close(fd);
        errno = EPERM;
        return -1;
    }
    return fd;
}

void state_tighten_files(const std::string &path)
{
    int dfd = state_open_path(path, false, nullptr);
    if (dfd < 0)
        return;
    for (const std::string &n : state_list_at(dfd)) {
        struct stat st;
        if (fstatat(dfd, n.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != geteuid() || (st.st_mode & 077) == 0)
            continue;
        int fd = openat(dfd, n.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            [[maybe_unused]] int r = fchmod(fd, st.st_mode & 0600);
            close(fd);
        }
    }
    close(dfd);
}

// ---- dates and listings -----------------------------------------------------

std::string state_date_time()
{
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

namespace
{

// The names in an open directory stream (no "." or ".."), sorted; closes it.
std::vector<std::string> read_names(DIR *d)
{
    std::vector<std::string> names;
    if (!d)
        return names;
    while (dirent *e = readdir(d))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            names.push_back(e->d_name);
    closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

std::vector<std::string> state_list_at(int dirfd)
{
    int fd = dup(dirfd);
    if (fd < 0)
        return {};
    DIR *d = fdopendir(fd);
    if (!d) {
        close(fd);
        return {};
    }
    rewinddir(d);
    return read_names(d);
}

std::vector<std::string> state_list(const std::string &dir)
{
    return read_names(opendir(dir.c_str()));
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
