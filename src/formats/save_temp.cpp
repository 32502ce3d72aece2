// The temporary files of a save: creating them (unnamed first), naming them just
// before the rename, and sweeping what killed writers left. See save_temp.h.
#include "formats/save_temp.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// The sweep deletes by this prefix, so own_prefix and save_temp_parse_name must both keep using
// it.
const char PREFIX[] = ".gridloom-save-";
const int SUFFIX_LEN = 6;
// These 62 characters are the only ones the parser accepts in a suffix, so a name made with any
// other would never be swept.
const char SUFFIX_CHARS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
const int NAME_TRIES = 100;

// Process-wide switch, read only by save_temp_create at the start of each save.
bool allow_unnamed = true;

// State letter and start time (field 3 and field 22) of /proc/<pid>/stat.
bool proc_stat(long pid, char *state, unsigned long long *start)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // One byte is held back for the terminator written after the read; the string functions below
    // depend on it.
    char buf[1024];
    ssize_t n = read(fd, buf, sizeof buf - 1);
    close(fd);
    if (n <= 0)
        return false;
    buf[n] = '\0';
    // The command name (field 2) is in parentheses and may hold anything.
    char *p = std::strrchr(buf, ')');
    if (!p)
        return false;
    p++;
    // Each pass starts on the blanks before a field and ends just past it. For "7 (a b) S 1 ..."
    // the first pass lands on S, which is field 3.
    for (int field = 3; field <= 22; field++) {
        while (*p == ' ')
            p++;
        if (!*p)
            return false;
        if (field == 3)
            *state = *p;
        if (field == 22) {
            char *end = nullptr;
            errno = 0;
            unsigned long long v = std::strtoull(p, &end, 10);
            if (errno != 0 || end == p)
                return false;
            *start = v;
            return true;
        }
        while (*p && *p != ' ')
            p++;
    }
    return false;
}

// The beginning of every name this process gives: PREFIX "<pid>-<start>-".
// Worked out again after a fork (the child has an id of its own).
std::string own_prefix()
{
    // The prefix is cached per process id, so /proc is read again only when getpid gives a
    // different id.
    static pid_t for_pid = 0;
    static std::string prefix;
    pid_t pid = getpid();
    if (pid != for_pid) {
        prefix = std::string(PREFIX) + std::to_string(pid) + "-" +
                 std::to_string(save_temp_start_of(pid)) + "-";
        for_pid = pid;
    }
    return prefix;
}

std::string random_suffix()
{
    unsigned char bytes[SUFFIX_LEN];
    // GRND_NONBLOCK makes the call fail rather than wait for the kernel's entropy pool; the names
    // are then mixed from time, process id and a counter.
    if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
        // The counter makes the seed differ between calls within the same second.
        static unsigned counter = 0;
        unsigned long long seed =
            static_cast<unsigned long long>(std::time(nullptr)) * 2654435761u ^
            (static_cast<unsigned long long>(getpid()) << 20) ^ ++counter;
        for (unsigned char &b : bytes) {
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            b = static_cast<unsigned char>(seed >> 56);
        }
    }
    std::string s;
    for (unsigned char b : bytes)
        s += SUFFIX_CHARS[b % (sizeof SUFFIX_CHARS - 1)];
    return s;
}

// A decimal number without leading zeros (a lone "0" allowed when zero_ok).
bool parse_number(const std::string &s, size_t &at, unsigned long long limit, bool zero_ok,
                  unsigned long long *out)
{
    size_t begin = at;
    unsigned long long v = 0;
    while (at < s.size() && s[at] >= '0' && s[at] <= '9') {
        unsigned digit = static_cast<unsigned>(s[at] - '0');
        // With limit 2147483647 and v at 214748364, digit 7 passes (214748364 is not above
        // 214748364) but digit 8 is refused (the quotient drops to 214748363).
        if (v > (limit - digit) / 10)
            return false; // above the limit (checked before it could wrap)
        v = v * 10 + digit;
        at++;
    }
    size_t len = at - begin;
    if (len == 0 || (s[begin] == '0' && (len > 1 || !zero_ok)))
        return false;
    *out = v;
    return true;
}

// The file open as fd is the one under path.
bool same_file(int fd, const std::string &path)
{
    struct stat mine, named;
    return fstat(fd, &mine) == 0 && lstat(path.c_str(), &named) == 0 &&
           mine.st_dev == named.st_dev && mine.st_ino == named.st_ino;
}

} // namespace

unsigned long long save_temp_start_of(long pid)
{
    char state;
    unsigned long long start = 0;
    return proc_stat(pid, &state, &start) ? start : 0;
}

bool save_temp_parse_name(const std::string &name, long *pid, unsigned long long *start)
{
    const size_t plen = sizeof PREFIX - 1;
    if (name.compare(0, plen, PREFIX) != 0)
        return false;
    size_t at = plen;
    unsigned long long p = 0, s = 0;
    // Zero is refused as a process id, since kill would take 0 as the caller's own process group.
    // The last test also steps past the dash.
    if (!parse_number(name, at, INT_MAX, false, &p) || at >= name.size() || name[at++] != '-')
        return false;
    if (!parse_number(name, at, ULLONG_MAX, true, &s) || at >= name.size() || name[at++] != '-')
        return false;
    if (name.size() - at != SUFFIX_LEN)
        return false;
    // strchr also finds the terminating NUL of SUFFIX_CHARS, hence the separate test for '\0'.
    for (; at < name.size(); at++)
        if (!std::strchr(SUFFIX_CHARS, name[at]) || name[at] == '\0')
            return false;
    *pid = static_cast<long>(p);
    *start = s;
    return true;
}

bool save_temp_create(const std::string &dir, mode_t mode, bool named_only, SaveTemp &t)
{
    t = SaveTemp{};
    if (allow_unnamed && !named_only) {
        int fd = open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        if (fd >= 0) {
            // Locked before it has a name: no sweep ever sees it unlocked.
            int lock_fd = -1;
            if (flock(fd, LOCK_EX | LOCK_NB) != 0 ||
                (lock_fd = fcntl(fd, F_DUPFD_CLOEXEC, 0)) < 0) {
                close(fd);
                return false;
            }
            t.fd = fd;
            t.lock_fd = lock_fd;
            return true;
        }
        // Not on this file system (or this kernel): a named file instead.
    }
    for (int i = 0; i < NAME_TRIES; i++) {
        std::string path = dir + "/" + own_prefix() + "XXXXXX";
        int fd = mkostemp(&path[0], O_CLOEXEC);
        if (fd < 0)
            return false;
        // The writer's lock. A sweep may take a named file in the instant before
        // it (it then removes it): that one is left to the sweep, and another made.
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            int err = errno;
            close(fd);
            if (err == EWOULDBLOCK)
                continue;
            unlink(path.c_str());
            return false;
        }
        if (!same_file(fd, path)) {
            close(fd);
            continue;
        }
        int lock_fd = fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (lock_fd < 0) {
            unlink(path.c_str());
            close(fd);
            return false;
        }
        t.fd = fd;
        t.lock_fd = lock_fd;
        t.path = path;
        return true;
    }
    return false;
}

bool save_temp_link(const std::string &dir, SaveTemp &t)
{
    if (!t.path.empty())
        return true;
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", t.fd);
    for (int i = 0; i < NAME_TRIES; i++) {
        std::string path = dir + "/" + own_prefix() + random_suffix();
        // The /proc entry is a symbolic link to the open file, and AT_SYMLINK_FOLLOW links that
        // file instead of the entry. linkat never replaces an existing name, so a clash shows up
        // as EEXIST.
        if (linkat(AT_FDCWD, self, AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            t.path = path;
            return true;
        }
        // Only a taken name is worth another random suffix; other errors end the attempt with
        // t.path still empty.
        if (errno != EEXIST)
            return false;
    }
    return false;
}

void save_temp_sweep(const std::string &dir)
{
    DIR *d = opendir(dir.c_str());
    if (!d)
        return;
    const int dfd = dirfd(d);
    const uid_t uid = geteuid();
    // This process's own files are never judged: where flock is carried out as a
    // lock of the whole process (as over NFS), its own lock would not stop it.
    const std::string own = own_prefix();
    while (dirent *e = readdir(d)) {
        long pid = 0;
        unsigned long long start = 0;
        if (!save_temp_parse_name(e->d_name, &pid, &start) ||
            std::strncmp(e->d_name, own.c_str(), own.size()) == 0)
            continue;
        struct stat st;
        if (fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != uid)
            continue;
        // A writer holds its lock from the file's making to its rename, wherever
        // it runs; a lock taken at once means nobody writes this file any more.
        int fd = openat(dfd, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            fd = openat(dfd, e->d_name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat held;
        if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &held) == 0 &&
            held.st_dev == st.st_dev && held.st_ino == st.st_ino)
            unlinkat(dfd, e->d_name, 0);
        close(fd);
    }
    closedir(d);
}

void save_temp_unlock(SaveTemp &t)
{
    if (t.lock_fd >= 0)
        close(t.lock_fd);
    t.lock_fd = -1;
}

void save_temp_allow_unnamed(bool allow)
{
    allow_unnamed = allow;
}
