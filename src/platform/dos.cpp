// DOS drives, per-drive current directories, the name resolver and the directory
// search, on the real file system. Called by start-up (the drive probe), the file
// selector, the palette editor's file list and every open or create of a name the
// user typed or picked.
//
// Sections: drive table and native paths; directory names and short aliases;
// the listing cache; patterns; drives and current directories; the resolver;
// the directory search.
#include "platform/dos.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <map>
#include <memory>
#include <pwd.h>
#include <set>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace
{

// ---- drive table and native paths ---------------------------------------

const int DOS_NUM_DRIVES = 26;   // A: to Z:, numbered from 1 as DOS does
const size_t DOS_SHORT_MAX = 12; // 8 + "." + 3

struct DosDrive {
    std::string root;             // native absolute path; "" = no such drive
    std::vector<std::string> cwd; // real names of the directories below the root
};

DosDrive dos_drives[DOS_NUM_DRIVES + 1];
int dos_current = 3;

bool dos_has_root(int drive)
{
    return drive >= 1 && drive <= DOS_NUM_DRIVES && !dos_drives[drive].root.empty();
}

std::string dos_join(const std::string &dir, const std::string &name)
{
    if (!dir.empty() && dir.back() == '/')
        return dir + name;
    return dir + "/" + name;
}

std::string dos_native(int drive, const std::vector<std::string> &comps)
{
    std::string path = dos_drives[drive].root;
    for (const std::string &c : comps)
        path = dos_join(path, c);
    return path;
}

std::vector<std::string> dos_split(const std::string &s, const char *seps)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= s.size()) {
        size_t end = s.find_first_of(seps, start);
        if (end == std::string::npos)
            end = s.size();
        if (end > start)
            parts.push_back(s.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Absolute, without ".", ".." or doubled slashes (worked out on the text: a
// drive's paths are kept as the user walked them, links and all).
std::string dos_clean_native(const std::string &path)
{
    std::string full = path;
    if (full.empty() || full[0] != '/') {
        char buf[4096];
        full = dos_join(getcwd(buf, sizeof buf) ? buf : "/", full);
    }
    std::vector<std::string> comps;
    for (const std::string &p : dos_split(full, "/")) {
        if (p == ".")
            continue;
        if (p == "..") {
            if (!comps.empty())
                comps.pop_back();
            continue;
        }
        comps.push_back(p);
    }
    std::string out = "/";
    for (const std::string &c : comps)
        out = dos_join(out, c);
    return out;
}

bool dos_is_dir(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool dos_can_enter(const std::string &path)
{
    return dos_is_dir(path) && access(path.c_str(), X_OK) == 0;
}

// ---- directory names and short aliases ----------------------------------

char dos_lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string dos_upper(const std::string &s)
{
    std::string out = s;
    for (char &c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

bool dos_same_name(const std::string &a, const std::string &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); i++)
        if (dos_lower(a[i]) != dos_lower(b[i]))
            return false;
    return true;
}

// Listing order: case-insensitive, then by bytes so that names differing only in
// case keep a fixed order.
bool dos_name_less(const std::string &a, const std::string &b)
{
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; i++) {
        unsigned char x = static_cast<unsigned char>(dos_lower(a[i]));
        unsigned char y = static_cast<unsigned char>(dos_lower(b[i]));
        if (x != y)
            return x < y;
    }
    if (a.size() != b.size())
        return a.size() < b.size();
    return a < b;
}

// The names in a directory except "." and "..", in listing order.
bool dos_read_names(const std::string &dir, std::vector<std::string> &names)
{
    names.clear();
    DIR *d = opendir(dir.c_str());
    if (!d)
        return false;
    while (dirent *e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        names.push_back(e->d_name);
    }
    closedir(d);
    std::sort(names.begin(), names.end(), dos_name_less);
    return true;
}

// A name the lists cannot show as it is: too long for the name field, a byte the
// name field does not take, or a character the resolver or the search would read
// as a separator, a drive colon or a wildcard.
bool dos_needs_alias(const std::string &name)
{
    if (name.size() > DOS_SHORT_MAX)
        return true;
    for (unsigned char c : name)
        if (c < 33 || c > 126 || c == '\\' || c == ':' || c == '*' || c == '?')
            return true;
    return false;
}

// Up to limit characters of s that a short name may hold, in upper case.
std::string dos_short_chars(const std::string &s, size_t limit)
{
    static const char extra[] = "!#$%&'()-@^_`{}~";
    std::string out;
    for (char c : s) {
        if (out.size() == limit)
            break;
        bool alnum = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (alnum || (c != '\0' && std::strchr(extra, c)))
            out += c;
    }
    return dos_upper(out);
}

// Short aliases for one directory's names (given in listing order): "" for a name
// shown as it is. "levelone_long.mp" becomes "LEVELO~1.MP"; the numbers count up in
// listing order and skip any alias that a shown name or an earlier alias takes.
std::vector<std::string> dos_aliases(const std::vector<std::string> &names)
{
    std::vector<std::string> aliases(names.size());
    std::set<std::string> taken;
    for (const std::string &n : names)
        if (!dos_needs_alias(n))
            taken.insert(dos_upper(n));
    std::map<std::string, unsigned> next; // per base and extension: first number to try
    for (size_t i = 0; i < names.size(); i++) {
        if (!dos_needs_alias(names[i]))
            continue;
        std::string stem = names[i];
        stem.erase(0, stem.find_first_not_of('.'));
        size_t dot = stem.rfind('.');
        std::string base = dos_short_chars(stem.substr(0, dot), 8);
        std::string ext = dot == std::string::npos ? "" : dos_short_chars(stem.substr(dot + 1), 3);
        if (base.empty())
            base = "_";
        unsigned &n = next[base + "." + ext];
        if (n == 0)
            n = 1;
        for (;; n++) {
            std::string tail = "~" + std::to_string(n);
            std::string alias = base.substr(0, tail.size() < 8 ? 8 - tail.size() : 0) + tail;
            if (!ext.empty())
                alias += "." + ext;
            if (taken.insert(alias).second) {
                aliases[i] = alias;
                break;
            }
        }
    }
    return aliases;
}

// ---- the listing cache ---------------------------------------------------

// One directory as listed: its names in listing order, their aliases, what
// stat said of each, and the searches already made in it. Kept while the
// directory is unchanged, so a file selector in a directory of 20,000 entries
// does not read and sort it twice on every selection change. "Unchanged" is the
// directory's own stamp (device, inode, size, modification and change times):
// adding, removing or renaming an entry changes it. What changes inside an entry
// (a file's size or permissions) does not, and is seen once the directory changes.
struct DosListing {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{}, ctime{};
    bool reusable = false; // the stamp is old enough to tell a later change apart
    std::vector<std::string> names, aliases;
    std::vector<int> kind; // DOS_A_SUBDIR, DOS_A_ARCH, or 0 for neither (or gone)
    std::vector<bool> read_only;
    std::vector<long> sizes;
    std::map<std::pair<std::string, unsigned>, std::vector<DosEntry>> searches;
};

// How long after a listing a change may still leave the directory's time stamp
// as it was: a clock tick or two where the stamp comes from this machine's
// clock, 2 seconds on FAT (stamps in 2-second steps) and on network or user-space
// file systems (stamps from another clock).
long dos_stamp_slack_ns(const std::string &dir)
{
    struct statfs fs;
    if (statfs(dir.c_str(), &fs) != 0)
        return 2000000000L;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0x4d44:     // FAT
    case 0x2011BAB0: // exFAT
    case 0x5346544e: // NTFS
    case 0x6969:     // NFS
    case 0x517B:     // SMB
    case 0xFF534D42: // CIFS
    case 0xFE534D42: // SMB2
    case 0x65735546: // FUSE
        return 2000000000L;
    default:
        return 50000000L;
    }
}
const size_t DOS_CACHED_DIRS = 4;
unsigned long dos_reads = 0;

std::vector<std::pair<std::string, std::shared_ptr<DosListing>>> dos_cache; // newest first

long long dos_ns(const timespec &t)
{
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

bool dos_same_stamp(const DosListing &l, const struct stat &st)
{
    return l.dev == st.st_dev && l.ino == st.st_ino && l.size == st.st_size &&
           dos_ns(l.mtime) == dos_ns(st.st_mtim) && dos_ns(l.ctime) == dos_ns(st.st_ctim);
}

// The listing of a directory (a native path), from memory when the directory is
// unchanged since it was read; null when it cannot be read.
std::shared_ptr<DosListing> dos_listing(const std::string &dir)
{
    struct stat st;
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return nullptr;
    for (size_t i = 0; i < dos_cache.size(); i++) {
        if (dos_cache[i].first != dir)
            continue;
        std::shared_ptr<DosListing> l = dos_cache[i].second;
        dos_cache.erase(dos_cache.begin() + static_cast<long>(i));
        if (l->reusable && dos_same_stamp(*l, st)) {
            dos_cache.insert(dos_cache.begin(), {dir, l});
            return l;
        }
        break;
    }

    timespec started;
    clock_gettime(CLOCK_REALTIME, &started);
    auto l = std::make_shared<DosListing>();
    dos_reads++;
    if (!dos_read_names(dir, l->names))
        return nullptr;
    l->aliases = dos_aliases(l->names);
    size_t n = l->names.size();
    l->kind.assign(n, 0);
    l->read_only.assign(n, false);
    l->sizes.assign(n, 0);
    for (size_t i = 0; i < n; i++) {
        // stat, never open: a FIFO or a device must not be touched. A dangling
        // link or an entry removed meanwhile is neither kind and never listed.
        struct stat e;
        if (stat(dos_join(dir, l->names[i]).c_str(), &e) != 0)
            continue;
        if (S_ISDIR(e.st_mode)) {
            l->kind[i] = DOS_A_SUBDIR;
        } else if (S_ISREG(e.st_mode)) {
            l->kind[i] = DOS_A_ARCH;
            l->read_only[i] = !(e.st_mode & S_IWUSR);
            l->sizes[i] = static_cast<long>(e.st_size);
        }
    }
    // The stamp taken after the read: an entry added while reading changes it.
    struct stat after;
    if (stat(dir.c_str(), &after) != 0)
        return l;
    l->dev = after.st_dev;
    l->ino = after.st_ino;
    l->size = after.st_size;
    l->mtime = after.st_mtim;
    l->ctime = after.st_ctim;
    l->reusable = dos_same_stamp(*l, st) &&
                  dos_ns(after.st_mtim) + dos_stamp_slack_ns(dir) <= dos_ns(started);
    dos_cache.insert(dos_cache.begin(), {dir, l});
    if (dos_cache.size() > DOS_CACHED_DIRS)
        dos_cache.pop_back();
    return l;
}

// The real name in dir that a typed name stands for: the name itself when it
// exists, else the name whose alias it is, else the one name that differs from it
// only in case. "" when there is none.
std::string dos_find_name(const std::string &dir, const std::string &typed)
{
    struct stat st;
    if (lstat(dos_join(dir, typed).c_str(), &st) == 0)
        return typed;
    std::shared_ptr<DosListing> l = dos_listing(dir);
    if (!l)
        return "";
    const std::vector<std::string> &names = l->names;
    const std::vector<std::string> &aliases = l->aliases;
    for (size_t i = 0; i < names.size(); i++)
        if (!aliases[i].empty() && dos_same_name(aliases[i], typed))
            return names[i];
    std::string found;
    int matches = 0;
    for (const std::string &n : names)
        if (dos_same_name(n, typed)) {
            found = n;
            matches++;
        }
    return matches == 1 ? found : "";
}

// The name the lists show for an entry of dir.
std::string dos_shown_name(const std::string &dir, const std::string &name)
{
    if (!dos_needs_alias(name))
        return name;
    if (std::shared_ptr<DosListing> l = dos_listing(dir))
        for (size_t i = 0; i < l->names.size(); i++)
            if (l->names[i] == name)
                return l->aliases[i];
    return name;
}

// ---- patterns -----------------------------------------------------------

// '*' any run of characters, '?' any one; letters match either case.
bool dos_glob(const std::string &pat, const std::string &name)
{
    size_t p = 0, s = 0, star = std::string::npos, mark = 0;
    while (s < name.size()) {
        if (p < pat.size() && pat[p] == '*') {
            star = p++;
            mark = s;
        } else if (p < pat.size() && (pat[p] == '?' || dos_lower(pat[p]) == dos_lower(name[s]))) {
            p++;
            s++;
        } else if (star != std::string::npos) {
            p = star + 1;
            s = ++mark;
        } else {
            return false;
        }
    }
    while (p < pat.size() && pat[p] == '*')
        p++;
    return p == pat.size();
}

// As DOS: "x.*" also takes "x", so "*.*" takes every name.
bool dos_pattern_match(const std::string &pat, const std::string &name)
{
    if (dos_glob(pat, name))
        return true;
    return pat.size() >= 2 && pat.compare(pat.size() - 2, 2, ".*") == 0 &&
           dos_glob(pat.substr(0, pat.size() - 2), name);
}

// ---- drives and current directories ---------------------------------------

// Make the process's working directory the current drive's directory, unless it
// already is (the same directory, not merely the same text: one that was removed
// and made again is entered anew).
void dos_follow()
{
    if (!dos_has_root(dos_current))
        return;
    std::string path = dos_native(dos_current, dos_drives[dos_current].cwd);
    struct stat want, here;
    if (stat(path.c_str(), &want) == 0 && stat(".", &here) == 0 && want.st_dev == here.st_dev &&
        want.st_ino == here.st_ino)
        return;
    // Nothing better to do when it fails: the caller has already fallen back.
    [[maybe_unused]] int r = chdir(path.c_str());
}

// A drive's current directory may have vanished (or become impossible to enter)
// since it was entered: fall back to its nearest ancestor that can be entered, at
// worst the root. The process follows when it is the current drive.
void dos_check_cwd(int drive)
{
    DosDrive &d = dos_drives[drive];
    while (!d.cwd.empty() && !dos_can_enter(dos_native(drive, d.cwd)))
        d.cwd.pop_back();
    if (drive == dos_current)
        dos_follow();
}

bool dos_drive_prefix(const std::string &name)
{
    if (name.size() < 2 || name[1] != ':')
        return false;
    char c = name[0];
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

int dos_drive_of(char letter)
{
    return dos_upper(std::string(1, letter))[0] - 'A' + 1;
}

// ---- the resolver -----------------------------------------------------------

// Walk a typed name to its drive and the real names below that drive's root.
// Every part but the last must be a directory; the last may not exist yet.
bool dos_walk(const std::string &name, int &drive, std::vector<std::string> &comps)
{
    if (name.find('\0') != std::string::npos)
        return false;
    size_t pos = 0;
    drive = dos_current;
    if (dos_drive_prefix(name)) {
        drive = dos_drive_of(name[0]);
        pos = 2;
    }
    if (!dos_has_root(drive))
        return false;
    dos_check_cwd(drive);
    comps.clear();
    bool absolute = pos < name.size() && (name[pos] == '\\' || name[pos] == '/');
    if (!absolute)
        comps = dos_drives[drive].cwd;
    std::vector<std::string> parts = dos_split(name.substr(pos), "\\/");
    for (size_t i = 0; i < parts.size(); i++) {
        const std::string &part = parts[i];
        if (part == ".")
            continue;
        if (part == "..") {
            if (!comps.empty()) // at the root, ".." stays there
                comps.pop_back();
            continue;
        }
        bool last = i + 1 == parts.size();
        std::string dir = dos_native(drive, comps);
        std::string real = dos_find_name(dir, part);
        if (real.empty()) {
            if (!last)
                return false;
            real = part;
        } else if (!last && !dos_is_dir(dos_join(dir, real))) {
            return false;
        }
        comps.push_back(real);
    }
    return true;
}

} // namespace

// ---- drives (public) --------------------------------------------------------

void dos_init_roots(const std::string &a, const std::string &c, const std::string &d,
                    const std::string &e, const std::string &start_dir)
{
    for (DosDrive &drive : dos_drives)
        drive = DosDrive();
    const std::string *roots[] = {&a, nullptr, &c, &d, &e};
    for (int i = 1; i <= 5; i++)
        if (roots[i - 1] && !roots[i - 1]->empty())
            dos_drives[i].root = dos_clean_native(*roots[i - 1]);

    dos_current = 3;
    DosDrive &cdrive = dos_drives[3];
    if (!cdrive.root.empty() && !start_dir.empty()) {
        std::string start = dos_clean_native(start_dir);
        std::string prefix = dos_join(cdrive.root, "");
        if (start == cdrive.root)
            cdrive.cwd.clear();
        else if (start.compare(0, prefix.size(), prefix) == 0)
            cdrive.cwd = dos_split(start.substr(prefix.size()), "/");
    }
    if (!cdrive.root.empty())
        dos_check_cwd(3);
}

void dos_init(const std::string &start_dir)
{
    std::string user;
    const char *env_user = std::getenv("USER");
    if (env_user && *env_user && !std::strchr(env_user, '/') && std::strcmp(env_user, ".") != 0 &&
        std::strcmp(env_user, "..") != 0)
        user = env_user;
    const passwd *pw = getpwuid(getuid());
    if (user.empty() && pw && pw->pw_name)
        user = pw->pw_name;

    std::string removable = "/mnt";
    if (!user.empty() && dos_is_dir("/media/" + user))
        removable = "/media/" + user;
    else if (dos_is_dir("/media"))
        removable = "/media";

    const char *env_home = std::getenv("HOME");
    std::string home = env_home && *env_home ? env_home : (pw && pw->pw_dir ? pw->pw_dir : "");

    dos_init_roots(removable, "/", home, start_dir, start_dir);
}

int dos_getdrive()
{
    return dos_current;
}

void dos_setdrive(int drive)
{
    if (!dos_has_root(drive) || !dos_can_enter(dos_drives[drive].root))
        return;
    dos_check_cwd(drive);
    if (chdir(dos_native(drive, dos_drives[drive].cwd).c_str()) != 0)
        return;
    dos_current = drive;
}

std::string dos_getcwd_native()
{
    if (!dos_has_root(dos_current)) {
        char buf[4096];
        return getcwd(buf, sizeof buf) ? buf : "";
    }
    dos_check_cwd(dos_current);
    return dos_native(dos_current, dos_drives[dos_current].cwd);
}

std::string dos_getcwd_display()
{
    std::string out(1, static_cast<char>('A' + dos_current - 1));
    out += ":\\";
    if (!dos_has_root(dos_current))
        return out;
    dos_check_cwd(dos_current);
    const std::vector<std::string> &cwd = dos_drives[dos_current].cwd;
    std::vector<std::string> walked;
    for (size_t i = 0; i < cwd.size(); i++) {
        if (i > 0)
            out += '\\';
        out += dos_shown_name(dos_native(dos_current, walked), cwd[i]);
        walked.push_back(cwd[i]);
    }
    return out;
}

int dos_chdir(const std::string &name)
{
    int drive;
    std::vector<std::string> comps;
    if (name.empty() || !dos_walk(name, drive, comps))
        return -1;
    std::string path = dos_native(drive, comps);
    if (!dos_can_enter(path))
        return -1;
    if (drive == dos_current && chdir(path.c_str()) != 0)
        return -1;
    dos_drives[drive].cwd = comps;
    return 0;
}

// ---- the resolver (public) --------------------------------------------------

std::string dos_resolve(const std::string &name)
{
    int drive;
    std::vector<std::string> comps;
    if (name.empty() || !dos_walk(name, drive, comps))
        return "";
    return dos_native(drive, comps);
}

// ---- the directory search ---------------------------------------------------

std::vector<DosEntry> dos_search(const std::string &pattern, unsigned attrmask)
{
    std::vector<DosEntry> found;
    size_t cut = pattern.find_last_of("\\/");
    if (cut == std::string::npos && dos_drive_prefix(pattern))
        cut = 1;
    std::string where = cut == std::string::npos ? "" : pattern.substr(0, cut + 1);
    std::string pat = cut == std::string::npos ? pattern : pattern.substr(cut + 1);
    if (pat.empty())
        return found;

    std::string dir;
    if (where.empty()) {
        if (!dos_has_root(dos_current))
            return found;
        dir = dos_getcwd_native();
    } else {
        dir = dos_resolve(where);
        if (dir.empty())
            return found;
    }

    std::shared_ptr<DosListing> l = dos_listing(dir);
    if (!l)
        return found;
    auto key = std::make_pair(pat, attrmask);
    auto done = l->searches.find(key);
    if (done != l->searches.end())
        return done->second;
    for (size_t i = 0; i < l->names.size(); i++) {
        const std::string &real = l->names[i];
        const std::string &alias = l->aliases[i];
        if (!dos_pattern_match(pat, real) && (alias.empty() || !dos_pattern_match(pat, alias)))
            continue;
        bool hidden = real[0] == '.';
        if (hidden && !(attrmask & DOS_A_HIDDEN))
            continue;
        DosEntry entry;
        entry.name = alias.empty() ? real : alias;
        entry.size = 0;
        if (l->kind[i] == DOS_A_SUBDIR) {
            if (!(attrmask & DOS_A_SUBDIR))
                continue;
            entry.attrib = DOS_A_SUBDIR;
        } else if (l->kind[i] == DOS_A_ARCH) {
            entry.attrib = DOS_A_ARCH;
            if (l->read_only[i])
                entry.attrib |= DOS_A_RDONLY;
            entry.size = l->sizes[i];
        } else {
            continue;
        }
        if (hidden)
            entry.attrib |= DOS_A_HIDDEN;
        found.push_back(entry);
    }
    // Aliases are numbered in the order of the real names; the list is in the
    // order of the names it shows.
    std::sort(found.begin(), found.end(),
              [](const DosEntry &x, const DosEntry &y) { return dos_name_less(x.name, y.name); });
    if (l->reusable)
        l->searches[key] = found;
    return found;
}

unsigned long dos_directory_reads()
{
    return dos_reads;
}
