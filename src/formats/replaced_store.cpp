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
#include "formats/save_temp.h"
#include "formats/state_dir.h"
#include "formats/state_health.h"

namespace
{

// Larger old files are not copied (the editor's own are at most a few MB).
const size_t REPLACED_MAX_BYTES = size_t(256) << 20;
// "YYYYmmdd-HHMMSS-": the date and time part of a version's name.
const size_t STAMP_LEN = 16;
// Room left in a path for a version's own name.
const size_t NAME_ROOM = 64;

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

// The number of a version's name, or 0 when the name is not a version's.
unsigned long long version_number(const std::string &name)
{
    if (name.size() <= STAMP_LEN || name[8] != '-' || name[15] != '-')
        return 0;
    for (size_t i = 0; i < 15; i++)
        if (i != 8 && (name[i] < '0' || name[i] > '9'))
            return 0;
    size_t end = STAMP_LEN;
    unsigned long long n = 0;
    while (end < name.size() && name[end] >= '0' && name[end] <= '9' && end < STAMP_LEN + 18)
        n = n * 10 + unsigned(name[end++] - '0');
    if (end == STAMP_LEN || (end < name.size() && name[end] != '.'))
        return 0;
    return n;
}

// The versions in a folder, oldest first: by number, then by name.
std::vector<std::pair<unsigned long long, std::string>> versions_in(int dirfd)
{
    std::vector<std::pair<unsigned long long, std::string>> v;
    for (const std::string &n : state_list_at(dirfd))
        if (unsigned long long k = version_number(n))
            v.emplace_back(k, n);
    std::sort(v.begin(), v.end());
    return v;
}

// Writes a version whole under a temporary name in folder (dirfd open on it),
// synced, then renames it to name: after a crash it is there whole or not at
// all. 0, or the errno of the failure (nothing left).
int write_version(const std::string &folder, int dirfd, const std::string &name,
                  const std::vector<uint8_t> &bytes)
{
    int err = 0;
    for (bool named_only : {false, true}) {
        SaveTemp t;
        if (!save_temp_create(folder, 0600, named_only, t))
            return errno ? errno : EIO;
        err = 0;
        bool named = true;
        if (!file_write_all(t.fd, bytes.data(), bytes.size()) || file_sync(t.fd) != 0)
            err = errno ? errno : EIO;
        else if (!(named = save_temp_link(folder, t)))
            err = errno ? errno : EIO; // no /proc to name it by: a named file after all
        if (!err && renameat(AT_FDCWD, t.path.c_str(), dirfd, name.c_str()) != 0)
            err = errno;
        if (err && !t.path.empty())
            unlink(t.path.c_str());
        close(t.fd);
        save_temp_unlock(t);
        if (named)
            break;
    }
    return err;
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
    if (root.empty()) {
        state_health_report(false, "no home folder");
        return "";
    }
    std::string abs = absolute_path(target);
    if (abs.empty())
        return "";
    // The editor's own state (the recovery copy, these versions) keeps none.
    std::string real_root = real_dir(root);
    if (inside(abs, root) || inside(abs, real_root))
        return "";
    // A path too long to be opened again keeps none (and makes no folder).
    std::string folder = root + "/replaced" + abs;
    if (folder.size() + NAME_ROOM >= PATH_MAX)
        return "";
    std::vector<uint8_t> bytes;
    if (file_read_bytes(target, REPLACED_MAX_BYTES, true, bytes) != FILE_READ_OK)
        return "";

    // Only now the folders this version needs.
    std::string why;
    std::vector<std::string> made;
    int dirfd = state_open_dir("replaced" + abs, true, &why, &made);
    if (dirfd < 0) {
        for (size_t i = made.size(); i-- > 0;)
            rmdir((root + "/" + made[i]).c_str());
        state_health_report(false, why);
        return "";
    }
    save_temp_sweep(folder);
    auto versions = versions_in(dirfd);
    unsigned long long number = versions.empty() ? 1 : versions.back().first + 1;
    char num[32];
    std::snprintf(num, sizeof num, "-%03llu", number);
    std::string name = state_date_time() + num + extension_of(abs.substr(abs.rfind('/') + 1));
    int err = write_version(folder, dirfd, name, bytes);
    // A full state folder: the oldest versions of this file make room, one by one.
    size_t dropped = 0;
    while ((err == ENOSPC || err == EDQUOT) && dropped < versions.size()) {
        unlinkat(dirfd, versions[dropped++].second.c_str(), 0);
        err = write_version(folder, dirfd, name, bytes);
    }
    close(dirfd);
    if (err) {
        for (size_t i = made.size(); i-- > 0;)
            rmdir((root + "/" + made[i]).c_str());
        state_health_report(false, state_error_reason(err));
        return "";
    }
    state_health_report(true);
    return folder + "/" + name;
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
    int dirfd = state_open_path(folder, false, nullptr);
    if (dirfd < 0)
        return;
    auto versions = versions_in(dirfd);
    // The oldest go first.
    for (size_t i = 0; i + REPLACED_KEEP < versions.size(); i++)
        unlinkat(dirfd, versions[i].second.c_str(), 0);
    close(dirfd);
}

std::vector<ReplacedVersion> replaced_versions(const std::string &original)
{
    std::vector<ReplacedVersion> out;
    std::string folder = replaced_folder(original);
    if (folder.empty())
        return out;
    int dirfd = state_open_path(folder, false, nullptr);
    if (dirfd < 0)
        return out;
    auto versions = versions_in(dirfd);
    for (size_t i = versions.size(); i-- > 0;) {
        struct stat st;
        if (fstatat(dirfd, versions[i].second.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(st.st_mode))
            continue;
        ReplacedVersion v;
        v.path = folder + "/" + versions[i].second;
        v.number = versions[i].first;
        v.size = st.st_size;
        v.kept = st.st_mtime;
        out.push_back(v);
    }
    close(dirfd);
    return out;
}
