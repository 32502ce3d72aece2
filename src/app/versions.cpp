// gridloom --versions and --restore (see versions.h): the replaced-file store's
// versions listed by number, and one put back through file_replace.
#include "app/versions.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

#include "formats/file_io.h"
#include "formats/replaced_store.h"
#include "formats/state_dir.h"

namespace
{

// Larger versions are never kept (replaced_store's own limit).
const size_t VERSION_MAX_BYTES = size_t(256) << 20;

// A relative name is joined to the current directory: "a.mp" run from /tmp becomes "/tmp/a.mp".
// Links and ".." stay as they are, and an empty path, or any path when getcwd fails, comes back
// unchanged.
std::string absolute(const std::string &path)
{
    if (path.empty() || path[0] == '/')
        return path;
    char cwd[PATH_MAX];
    return getcwd(cwd, sizeof cwd) ? std::string(cwd) + "/" + path : path;
}

std::string when(std::time_t t)
{
    std::tm tm{};
    localtime_r(&t, &tm);
    // The text has 19 characters for a four-digit year, so 32 bytes hold it with its terminator.
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

int usage_error(const char *what)
{
    std::fprintf(stderr, "gridloom: %s (see gridloom --help)\n", what);
    return 2;
}

// The versions of file, or an error (status 1) when there are none.
bool versions_of(const std::string &file, std::string &target, std::vector<ReplacedVersion> &out)
{
    // Versions are looked up under the name a save would really write, so a link that is followed
    // shows its target's versions. An empty target means the link is refused.
    target = file_save_target(file);
    if (target.empty()) {
        std::fprintf(stderr,
                     "gridloom: %s: a link that a save does not follow (no versions of it)\n",
                     file.c_str());
        return false;
    }
    out = replaced_versions(target);
    if (out.empty()) {
        std::string folder = state_dir();
        // Without a state folder the last three arguments are empty and the message ends after
        // "this file". The temporary behind c_str() lives until fprintf returns.
        std::fprintf(stderr, "gridloom: %s: no kept versions of this file%s%s%s\n", file.c_str(),
                     folder.empty() ? "" : " (versions are kept in ",
                     folder.empty() ? "" : (folder + "/replaced/").c_str(),
                     folder.empty() ? "" : ")");
        return false;
    }
    return true;
}

int list_versions(const std::string &file)
{
    std::string target;
    std::vector<ReplacedVersion> v;
    if (!versions_of(file, target, v))
        return 1;
    std::printf("Kept versions of %s, newest first:\n", target.c_str());
    // The number printed is the place in the newest-first list, not ReplacedVersion's own number,
    // so the same version moves down once a newer one is stored.
    for (size_t i = 0; i < v.size(); i++)
        std::printf("%3zu  %s  %lld bytes\n", i + 1, when(v[i].kept).c_str(), v[i].size);
    return 0;
}

int restore_version(const std::string &file, const std::string &number)
{
    // A number first: a bad one is a usage error whatever the file.
    size_t n = 1;
    if (!number.empty()) {
        char *end = nullptr;
        errno = 0;
        unsigned long long k = std::strtoull(number.c_str(), &end, 10);
        // strtoull alone would accept leading spaces and signs, so the first character must be a
        // digit. *end refuses "3x", errno an overflow, and the upper limit keeps the cast to
        // size_t exact.
        if (number[0] < '0' || number[0] > '9' || *end || errno || k < 1 || k > 1000000) {
            std::fprintf(stderr,
                         "gridloom: --restore: '%s' is not a version number (1 is the newest; "
                         "see gridloom --versions FILE)\n",
                         number.c_str());
            return 2;
        }
        n = size_t(k);
    }
    std::string target;
    std::vector<ReplacedVersion> v;
    if (!versions_of(file, target, v))
        return 1;
    if (n > v.size()) {
        std::fprintf(stderr, "gridloom: %s: no version %zu (%zu kept; see gridloom --versions)\n",
                     file.c_str(), n, v.size());
        return 1;
    }
    const ReplacedVersion &chosen = v[n - 1];
    std::vector<uint8_t> bytes;
    // The whole version is in memory before the target is touched, so a failed read leaves the
    // file as it was.
    if (file_read_bytes(chosen.path, VERSION_MAX_BYTES, true, bytes) != FILE_READ_OK) {
        std::fprintf(stderr, "gridloom: %s: cannot read version %zu (%s; nothing was changed)\n",
                     file.c_str(), n, chosen.path.c_str());
        return 1;
    }
    struct stat st;
    // Asked before the replace, because afterwards the target exists either way and the report
    // could not tell whether there was an old file to keep.
    bool had = stat(target.c_str(), &st) == 0;
    if (file_replace(file, bytes) != 0) {
        std::fprintf(stderr, "gridloom: %s: cannot write the file (nothing was changed)\n",
                     file.c_str());
        return 1;
    }
    std::vector<ReplacedVersion> now = replaced_versions(target);
    // The list is read again and the newest numbers compared: if v began with 7 and now begins
    // with 8, the replaced file was stored. v still holds the earlier list, which chosen points
    // into.
    bool kept = had && !now.empty() && now[0].number > v[0].number;
    std::printf("Put version %zu of %s back (kept %s, %lld bytes)%s\n", n, target.c_str(),
                when(chosen.kept).c_str(), chosen.size,
                kept  ? "; the file it replaced is now version 1"
                : had ? "; the file it replaced could not be kept"
                      : "");
    return 0;
}

} // namespace

std::string versions_help_lines()
{
    std::string folder = state_dir();
    if (folder.empty())
        return "Without a home (HOME or XDG_STATE_HOME) no recovery copy and no versions\n"
               "are kept.\n";
    return "The recovery copy and the versions saves replace are kept in\n" + folder +
           "/ (recovery/, replaced/).\n";
}

int versions_command(const std::vector<std::string> &args)
{
    // args must hold at least the option; anything but "--restore" is treated as a listing.
    bool restore = args[0] == "--restore";
    size_t at = 1;
    // One "--" is skipped, so a file really named "--" has to be given after another one.
    if (at < args.size() && args[at] == "--")
        at++;
    if (at >= args.size())
        return usage_error((args[0] + " needs a FILE").c_str());
    std::string file = absolute(args[at]);
    std::string number = at + 1 < args.size() ? args[at + 1] : "";
    // at is the index of FILE. "--restore a.mp 3" has 3 arguments and at 1, which is allowed;
    // "--versions a.mp 3" exceeds its limit of 2 and ends here, so a number never reaches the
    // listing.
    if (args.size() > at + (restore ? 2 : 1))
        return usage_error(("too many arguments for " + args[0]).c_str());
    return restore ? restore_version(file, number) : list_versions(file);
}
