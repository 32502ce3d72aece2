// The versions of replaced files (see replaced_store.h). The copy is taken from
// the old file's bytes before the new one is renamed over it; a copy that cannot
// be made is no reason to fail the save the user asked for.
#include "formats/replaced_store.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "formats/file_io.h"
#include "formats/state_dir.h"

namespace
{

// Larger old files are not copied (the editor's own are at most a few MB).
const size_t REPLACED_MAX_BYTES = size_t(256) << 20;
// "YYYYmmdd-HHMMSS-NNN": the part of a version's name that sorts by age.
const size_t STAMP_LEN = 19;

std::string real_dir(const std::string &dir)
{
    char buf[PATH_MAX];
    return realpath(dir.c_str(), buf) ? std::string(buf) : std::string();
}

// The absolute path of a file, its directory with links and dots resolved.
std::string absolute_path(const std::string &path)
{
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string real = real_dir(dir);
    if (real.empty() || name.empty())
        return "";
    return real == "/" ? "/" + name : real + "/" + name;
}

bool inside(const std::string &path, const std::string &root)
{
    return !root.empty() && path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
           path[root.size()] == '/';
}

std::string extension_of(const std::string &name)
{
    size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? "" : name.substr(dot);
}

bool is_version(const std::string &name)
{
    if (name.size() < STAMP_LEN || name[8] != '-' || name[15] != '-')
        return false;
    for (size_t i = 0; i < STAMP_LEN; i++)
        if (i != 8 && i != 15 && (name[i] < '0' || name[i] > '9'))
            return false;
    return name.size() == STAMP_LEN || name[STAMP_LEN] == '.';
}

bool write_new(const std::string &path, const std::vector<uint8_t> &bytes)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    size_t done = 0;
    bool ok = true;
    while (ok && done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += static_cast<size_t>(n);
    }
    ok = fsync(fd) == 0 && ok;
    ok = close(fd) == 0 && ok;
    if (!ok)
        unlink(path.c_str());
    return ok;
}

} // namespace

std::string replaced_folder(const std::string &original)
{
    std::string root = state_dir();
    std::string abs = absolute_path(original);
    if (root.empty() || abs.empty())
        return "";
    return root + "/replaced" + abs;
}

std::string replaced_keep(const std::string &target)
{
    struct stat st;
    if (stat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return "";
    std::string root = state_dir();
    std::string abs = absolute_path(target);
    if (root.empty() || abs.empty())
        return "";
    // The editor's own state (the recovery copy, these versions) keeps none.
    std::string real_root = real_dir(root);
    if (inside(abs, root) || inside(abs, real_root))
        return "";
    std::string folder = root + "/replaced" + abs;
    if (!state_make_dirs(folder))
        return "";
    std::vector<uint8_t> bytes;
    if (file_read_bytes(target, REPLACED_MAX_BYTES, true, bytes) != FILE_READ_OK)
        return "";

    // Several saves within one second count on from the last of that second.
    std::string stamp = state_date_time();
    int serial = 0;
    for (const std::string &n : state_list(folder))
        if (is_version(n) && n.compare(0, 15, stamp) == 0)
            serial = std::max(serial, std::atoi(n.c_str() + 16));
    if (serial >= 999)
        return "";
    char num[16];
    std::snprintf(num, sizeof num, "-%03d", serial + 1);
    std::string kept = folder + "/" + stamp + num + extension_of(abs.substr(abs.rfind('/') + 1));
    return write_new(kept, bytes) ? kept : "";
}

void replaced_done(const std::string &kept, bool saved)
{
    if (kept.empty())
        return;
    if (!saved) {
        unlink(kept.c_str());
        return;
    }
    std::string folder = kept.substr(0, kept.rfind('/'));
    std::vector<std::string> versions;
    for (const std::string &n : state_list(folder))
        if (is_version(n))
            versions.push_back(n);
    // Sorted by name is sorted by age; the oldest go first.
    for (size_t i = 0; i + REPLACED_KEEP < versions.size(); i++)
        unlink((folder + "/" + versions[i]).c_str());
}
