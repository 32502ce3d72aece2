// Whole-file reading and safe replacing of files, shared by the map, tile list,
// palette and PCX code. See file_io.h.
#include "formats/file_io.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "formats/replaced_store.h"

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

bool write_all(int fd, const uint8_t *data, size_t size)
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

// The file a save really replaces: the end of a chain of symbolic links, or the
// path itself. A link that names a missing file gives that file (it is created
// in the link's directory). A loop, or a chain longer than the system follows,
// gives "" and the save fails with the links left as they are.
std::string replace_target(const std::string &path)
{
    std::string at = path;
    for (int hops = 0;; hops++) {
        struct stat st;
        if (lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return at;
        if (hops == FILE_MAX_LINKS)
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

namespace
{

// A new file written beside the file it is to replace, not yet renamed.
struct Staged {
    std::string temp, target, dir;
    std::string kept; // the old file's copy in the replaced-file store, or ""
};

// Writes the bytes to a new file in the target's directory, flushed and closed.
// False on any failure, with nothing left behind. With dos_names, a file whose
// name no DOS file could have is never created (see file_name_creatable).
bool stage_file(const std::string &native_path, const uint8_t *data, size_t size, bool dos_names,
                Staged &out)
{
    if (native_path.empty())
        return false;
    std::string target = replace_target(native_path);
    if (target.empty())
        return false;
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
    std::string temp = dir + "/.gridloom-save-XXXXXX";
    Fd f;
    f.fd = mkstemp(&temp[0]);
    if (f.fd < 0)
        return false;

    // The new file gets the old one's permissions, or the usual ones for a new file.
    mode_t mode;
    if (had_old) {
        mode = old.st_mode & 07777;
        [[maybe_unused]] int r = fchown(f.fd, old.st_uid, old.st_gid); // only root can; fine if not
    } else {
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    bool ok = fchmod(f.fd, mode) == 0 && write_all(f.fd, data, size) && fsync(f.fd) == 0;
    int fd = f.fd;
    f.fd = -1;
    ok = (close(fd) == 0) && ok;
    if (!ok) {
        unlink(temp.c_str());
        return false;
    }
    out = Staged{temp, target, dir, ""};
    return true;
}

// Renames a staged file over its target and makes the rename durable (a
// directory that cannot be synced is no failure). On failure the temp is removed.
bool commit_file(const Staged &s)
{
    if (rename(s.temp.c_str(), s.target.c_str()) != 0) {
        unlink(s.temp.c_str());
        replaced_done(s.kept, false);
        return false;
    }
    replaced_done(s.kept, true);
    Fd d;
    d.fd = open(s.dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d.fd >= 0)
        fsync(d.fd);
    return true;
}

} // namespace

int file_replace(const std::string &native_path, const uint8_t *data, size_t size)
{
    Staged s;
    if (!stage_file(native_path, data, size, true, s))
        return -1;
    s.kept = replaced_keep(s.target);
    return commit_file(s) ? 0 : -1;
}

int file_replace_own(const std::string &native_path, const uint8_t *data, size_t size)
{
    Staged s;
    if (!stage_file(native_path, data, size, false, s))
        return -1;
    return commit_file(s) ? 0 : -1;
}

int file_replace_all(const std::vector<FileOut> &files, std::string *failed_path)
{
    std::vector<Staged> staged;
    for (const FileOut &f : files) {
        Staged s;
        if (!stage_file(f.native_path, f.bytes.data(), f.bytes.size(), false, s)) {
            for (const Staged &done : staged)
                unlink(done.temp.c_str());
            if (failed_path)
                *failed_path = f.native_path;
            return -1;
        }
        staged.push_back(s);
    }
    for (Staged &s : staged)
        s.kept = replaced_keep(s.target);
    for (size_t i = 0; i < staged.size(); i++) {
        if (!commit_file(staged[i])) {
            for (size_t j = i + 1; j < staged.size(); j++) {
                unlink(staged[j].temp.c_str());
                replaced_done(staged[j].kept, false);
            }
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
