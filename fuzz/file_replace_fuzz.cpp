// Fuzz target: the safe replace every save goes through, with random bytes under
// random names in a scratch directory, over an old file, through a link, or with
// no old file, and with the write made to fail part way (a file size limit). A
// failed replace must leave the old file as it was; no temporary file may stay.
// The scratch directory and the state folder (where each replace keeps the old
// file's copy) are memory-backed where the system allows, and a fuzz build
// syncs nothing (file_io), so an input costs its system calls only.
//
// Input: a flags byte, a name length byte, the name, then the bytes to write.
// Flags: 0x02 the name is a link to the old file, 0x08 no old file, 0x80 the
// write fails after half the bytes.
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "formats/file_io.h"
#include "formats/state_dir.h"

namespace
{

const char OLD_BYTES[] = "the old contents";

std::string scratch, state_home;

std::vector<std::string> entries()
{
    std::vector<std::string> names;
    if (DIR *d = opendir(scratch.c_str())) {
        while (dirent *e = readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

void empty_scratch()
{
    for (const std::string &n : entries())
        unlink((scratch + "/" + n).c_str());
}

void remove_scratch()
{
    empty_scratch();
    rmdir(scratch.c_str());
    state_remove_tree(state_home);
}

std::string contents(const std::string &path)
{
    std::vector<uint8_t> b;
    if (file_read_bytes(path, 1 << 20, true, b) != FILE_READ_OK)
        return "(unreadable)";
    return std::string(b.begin(), b.end());
}

bool exists(const std::string &path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

void start()
{
    struct stat st;
    const char *tmp = std::getenv("TMPDIR");
    // Memory-backed when the system has it: every replace syncs the file.
    std::string base =
        stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) && access("/dev/shm", W_OK) == 0
            ? "/dev/shm"
            : (tmp && *tmp ? tmp : "/tmp");
    std::string tmpl = base + "/gridloom-fuzz-replace-XXXXXX";
    std::string state_tmpl = base + "/gridloom-fuzz-state-XXXXXX";
    if (!mkdtemp(&tmpl[0]) || !mkdtemp(&state_tmpl[0]))
        abort();
    scratch = tmpl;
    state_home = state_tmpl;
    setenv("XDG_STATE_HOME", state_home.c_str(), 1);
    atexit(remove_scratch);
    signal(SIGXFSZ, SIG_IGN); // a write past the size limit fails instead
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (scratch.empty())
        start();
    if (size < 2)
        return 0;
    const unsigned flags = data[0];
    size_t len = data[1] % 24 + 1;
    if (len > size - 2)
        len = size - 2;
    if (len == 0)
        return 0;
    std::string name(reinterpret_cast<const char *>(data + 2), len);
    for (char &c : name)
        if (c == '/' || c == '\0')
            c = '_';
    if (name == "." || name == ".." || name == "target" || name.rfind(".gridloom-save-", 0) == 0)
        name = "n" + name;
    const uint8_t *bytes = data + 2 + len;
    const size_t count = size - 2 - len;

    const std::string path = scratch + "/" + name;
    const bool link = flags & 0x02, old = !(flags & 0x08), fail = flags & 0x80;
    const std::string target = link ? scratch + "/target" : path;
    if (link && symlink("target", path.c_str()) != 0)
        abort();
    if (old) {
        FILE *f = std::fopen(target.c_str(), "wb");
        if (!f)
            abort();
        std::fputs(OLD_BYTES, f);
        std::fclose(f);
    }

    rlimit saved;
    const size_t limit = count / 2;
    if (fail) {
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit low = saved;
        low.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &low);
    }
    int r = file_replace(path, bytes, count);
    if (fail)
        setrlimit(RLIMIT_FSIZE, &saved);

    const bool can_write = old || file_name_creatable(target);
    const bool must_fail = !can_write || (fail && count > limit);
    if (must_fail && r == 0)
        abort();
    if (!must_fail && r != 0)
        abort();
    if (r == 0 && contents(target) != std::string(reinterpret_cast<const char *>(bytes), count))
        abort();
    if (r != 0) {
        if (old && contents(target) != OLD_BYTES)
            abort(); // the old file must be as it was
        if (!old && exists(target))
            abort(); // and nothing new made
    }
    if (link) {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            abort(); // the link stays a link
    }
    // No temporary file left behind; then the scratch directory emptied for the
    // next input, and every 256 inputs the old files' kept copies removed.
    for (const std::string &n : entries()) {
        if (n.rfind(".gridloom-save-", 0) == 0)
            abort();
        unlink((scratch + "/" + n).c_str());
    }
    static unsigned inputs = 0;
    if (++inputs % 256 == 0)
        state_remove_tree(state_home + "/gridloom");
    return 0;
}
