// Whole-file reading and safe replacing of files, shared by the map, tile list,
// palette and PCX code. See file_io.h.
//
// Sections: helpers | reading | staging a replace | replacing
#include "formats/file_io.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "formats/replaced_store.h"
#include "formats/save_temp.h"
#include "formats/state_dir.h"
#include "formats/state_health.h"

// ---- helpers ----------------------------------------------------------------

namespace
{

// The deepest chain of links followed, as the kernel's own limit for a path.
const int FILE_MAX_LINKS = 40;

struct Fd {
    int fd = -1;
    ~Fd()
    {
        if (fd >= 0)
            close(fd);
    }
};

// The kernel's rule for protected symbolic links, applied to a link our own
// resolver would follow: a link in a sticky directory that everyone may write
// (such as /tmp) is followed only when it belongs to the saving user or to the
// directory's owner. Another user's link there could point at any file of ours.
bool link_may_be_followed(const std::string &link, const struct stat &link_st)
{
    uid_t me = geteuid();
    if (link_st.st_uid == me)
        return true;
    size_t slash = link.rfind('/');
    std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : link.substr(0, slash));
    struct stat dir_st;
    if (stat(dir.c_str(), &dir_st) != 0)
        return false;
    bool shared_sticky = (dir_st.st_mode & S_ISVTX) && (dir_st.st_mode & S_IWOTH);
    return !shared_sticky || link_st.st_uid == dir_st.st_uid;
}

// The file a save really replaces: the end of a chain of symbolic links, or the
// path itself. A link that names a missing file gives that file (it is created
// in the link's directory). A loop, a chain longer than the system follows, or
// a link that may not be followed (link_may_be_followed) gives "" and the save
// fails with the links left as they are.
std::string replace_target(const std::string &path)
{
    std::string at = path;
    for (int hops = 0;; hops++) {
        struct stat st;
        if (lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return at;
        if (hops == FILE_MAX_LINKS || !link_may_be_followed(at, st))
            return "";
        std::vector<char> buf(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
        ssize_t n = readlink(at.c_str(), buf.data(), buf.size());
        if (n <= 0 || static_cast<size_t>(n) >= buf.size())
            return "";
        std::string next(buf.data(), static_cast<size_t>(n));
        if (next[0] != '/') {
            size_t slash = at.rfind('/');
            next = (slash == std::string::npos ? std::string() : at.substr(0, slash + 1)) + next;
        }
        at = next;
    }
}

} // namespace

int file_sync(int fd)
{
#ifdef GRIDLOOM_FUZZ_BUILD
    (void)fd;
    return 0;
#else
    return fsync(fd);
#endif
}

bool file_write_all(int fd, const uint8_t *data, size_t size)
{
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// ---- reading ----------------------------------------------------------------

FileReadResult file_read_bytes(const std::string &native_path, size_t max_bytes, bool strict_cap,
                               std::vector<uint8_t> &out)
{
    out.clear();
    if (native_path.empty())
        return FILE_READ_CANNOT_OPEN;
    // O_NONBLOCK: a FIFO or device must not make the open wait; it is refused below.
    Fd f;
    f.fd = open(native_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (f.fd < 0)
        return FILE_READ_CANNOT_OPEN;
    struct stat st;
    if (fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode))
        return FILE_READ_CANNOT_OPEN;

    // Read one byte more than kept, to tell a file at the cap from a longer one.
    size_t want = max_bytes < SIZE_MAX ? max_bytes + 1 : max_bytes;
    size_t hint = st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0;
    out.resize(hint < want ? hint + 1 : want);
    size_t got = 0;
    for (;;) {
        if (got == out.size()) {
            if (out.size() >= want)
                break;
            out.resize(out.size() * 2 < want ? out.size() * 2 + 1 : want);
        }
        ssize_t n = read(f.fd, out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            out.clear();
            return FILE_READ_CANNOT_OPEN;
        }
        if (n == 0)
            break;
        got += static_cast<size_t>(n);
    }
    out.resize(got);
    if (got > max_bytes) {
        if (strict_cap) {
            out.clear();
            return FILE_READ_TOO_BIG;
        }
        out.resize(max_bytes);
    }
    return FILE_READ_OK;
}

// ---- staging a replace ------------------------------------------------------

namespace
{

// A new file written beside the file it is to replace, not yet renamed. Until it
// is named (name_file) the file may be unnamed (temp.path empty, temp.fd open);
// data and size stay valid for the whole replace.
struct Staged {
    SaveTemp temp;
    std::string target, dir;
    const uint8_t *data = nullptr;
    size_t size = 0;
    mode_t mode = 0;
    bool had_old = false;
    uid_t uid = 0;
    gid_t gid = 0;
    // The old file's copy in the replaced-file store ("" for none): kept when
    // the rename is done, removed again when the replace stops before it.
    std::string kept;
    bool committed = false;

    Staged() = default;
    Staged(const Staged &) = delete;
    Staged &operator=(const Staged &) = delete;
    Staged(Staged &&o) noexcept { *this = std::move(o); }
    Staged &operator=(Staged &&o) noexcept
    {
        std::swap(temp, o.temp);
        target = std::move(o.target);
        dir = std::move(o.dir);
        data = o.data;
        size = o.size;
        mode = o.mode;
        had_old = o.had_old;
        uid = o.uid;
        gid = o.gid;
        std::swap(kept, o.kept);
        std::swap(committed, o.committed);
        return *this;
    }
    // A replace that stops before the rename leaves nothing behind.
    ~Staged()
    {
        drop();
        replaced_done(kept, committed);
    }
    void drop()
    {
        if (temp.fd >= 0)
            close(temp.fd);
        temp.fd = -1;
        if (!temp.path.empty())
            unlink(temp.path.c_str());
        temp.path.clear();
        save_temp_unlock(temp);
    }
};

// Permissions, owner and the bytes into the open file, flushed.
bool fill_file(const Staged &s)
{
    if (s.had_old) {
        [[maybe_unused]] int r = fchown(s.temp.fd, s.uid, s.gid); // only root can; fine if not
    }
    return fchmod(s.temp.fd, s.mode) == 0 && file_write_all(s.temp.fd, s.data, s.size) &&
           file_sync(s.temp.fd) == 0;
}

// Closes the file; false when the close reports a failure (the bytes may be lost).
bool close_file(Staged &s)
{
    int fd = s.temp.fd;
    s.temp.fd = -1;
    return close(fd) == 0;
}

// Writes the bytes to a new file in the target's directory, flushed (a named
// file also closed). False on any failure, with nothing left behind. With
// dos_names, a file whose name no DOS file could have is never created (see
// file_name_creatable). Leftovers of killed writers there are swept first.
// With own (the editor's own state files): no link is followed, the folder must
// be a checked folder of the state folder when the path is inside it, and the
// file is the user's alone (0600) whatever it was.
bool stage_file(const std::string &native_path, const uint8_t *data, size_t size, bool dos_names,
                Staged &out, bool own = false)
{
    if (native_path.empty())
        return false;
    std::string target = own ? native_path : replace_target(native_path);
    if (target.empty())
        return false;
    if (own) {
        struct stat lst;
        if (lstat(target.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
            errno = ELOOP;
            return false;
        }
        size_t slash = target.rfind('/');
        std::string why;
        int dfd =
            slash == std::string::npos ? -1 : state_open_path(target.substr(0, slash), false, &why);
        if (dfd >= 0)
            close(dfd);
        else if (why != "not in the state folder") {
            errno = why == "state folder is a link" ? ELOOP : EACCES;
            return false;
        }
    }
    struct stat old;
    bool had_old = stat(target.c_str(), &old) == 0;
    if (had_old && !S_ISREG(old.st_mode))
        return false; // a directory or device is never replaced
    if (!had_old && dos_names && !file_name_creatable(target))
        return false;
    // A read-only file stays read-only, as it would if it were opened for writing
    // (the owner write bit counts even for root, as the read-only attribute does).
    if (had_old && (!(old.st_mode & S_IWUSR) || access(target.c_str(), W_OK) != 0))
        return false;

    size_t slash = target.rfind('/');
    std::string dir =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
    save_temp_sweep(dir);

    Staged s;
    s.target = target;
    s.dir = dir;
    s.data = data;
    s.size = size;
    s.had_old = had_old;
    // The new file gets the old one's permissions, or the usual ones for a new file.
    if (own) {
        s.mode = 0600;
        s.uid = geteuid();
        s.gid = getegid();
    } else if (had_old) {
        s.mode = old.st_mode & 07777;
        s.uid = old.st_uid;
        s.gid = old.st_gid;
    } else {
        mode_t mask = umask(0);
        umask(mask);
        s.mode = 0666 & ~mask;
    }
    if (!save_temp_create(dir, 0600, false, s.temp))
        return false;
    if (!fill_file(s))
        return false; // s drops the file
    if (!s.temp.path.empty() && !close_file(s))
        return false;
    out = std::move(s);
    return true;
}

// Gives a staged file its temporary name just before the rename. Where an
// unnamed file cannot be linked, the bytes go into a named file after all.
bool name_file(Staged &s)
{
    if (!s.temp.path.empty())
        return true;
    if (save_temp_link(s.dir, s.temp))
        return close_file(s);
    s.drop();
    return save_temp_create(s.dir, 0600, true, s.temp) && fill_file(s) && close_file(s);
}

// Renames a named staged file over its target and makes the rename durable (a
// directory that cannot be synced is no failure). On failure the temp is removed.
bool commit_file(Staged &s)
{
    if (rename(s.temp.path.c_str(), s.target.c_str()) != 0)
        return false; // s drops the file
    s.temp.path.clear();
    save_temp_unlock(s.temp);
    s.committed = true;
    Fd d;
    d.fd = open(s.dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d.fd >= 0)
        file_sync(d.fd);
    return true;
}

} // namespace

// ---- replacing --------------------------------------------------------------

int file_replace(const std::string &native_path, const uint8_t *data, size_t size)
{
    Staged s;
    if (!stage_file(native_path, data, size, true, s) || !name_file(s))
        return -1;
    s.kept = replaced_keep(s.target);
    return commit_file(s) ? 0 : -1;
}

int file_replace_own(const std::string &native_path, const uint8_t *data, size_t size)
{
    Staged s;
    errno = 0;
    bool ok = stage_file(native_path, data, size, false, s, true) && name_file(s) && commit_file(s);
    int err = errno;
    std::string why;
    if (!ok) {
        // The state folder's own account where it has one (a link, another user's).
        size_t slash = native_path.rfind('/');
        int dfd = slash == std::string::npos
                      ? -1
                      : state_open_path(native_path.substr(0, slash), false, &why);
        if (dfd >= 0)
            close(dfd);
        if (dfd >= 0 || why.empty() || why == "not in the state folder")
            why = state_error_reason(err);
    }
    state_health_report(ok, why);
    return ok ? 0 : -1;
}

std::string file_save_target(const std::string &native_path)
{
    return native_path.empty() ? std::string() : replace_target(native_path);
}

int file_replace_all(const std::vector<FileOut> &files, std::string *failed_path)
{
    // Every file written, then every one named, then the renames; any failure
    // before the renames leaves the old files, and the staged ones are dropped.
    std::vector<Staged> staged(files.size());
    for (size_t i = 0; i < files.size(); i++) {
        if (!stage_file(files[i].native_path, files[i].bytes.data(), files[i].bytes.size(), false,
                        staged[i])) {
            if (failed_path)
                *failed_path = files[i].native_path;
            return -1;
        }
    }
    for (size_t i = 0; i < files.size(); i++) {
        if (!name_file(staged[i])) {
            if (failed_path)
                *failed_path = files[i].native_path;
            return -1;
        }
    }
    for (Staged &s : staged)
        s.kept = replaced_keep(s.target);
    for (size_t i = 0; i < files.size(); i++) {
        if (!commit_file(staged[i])) {
            if (failed_path)
                *failed_path = files[i].native_path;
            return -1;
        }
    }
    return 0;
}

bool file_name_creatable(const std::string &path)
{
    size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return !name.empty() && name.find_first_of(" *?") == std::string::npos;
}
