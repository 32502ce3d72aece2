// Fuzz target helper: each input is written to one temporary file, so the
// readers are driven through their real file path (open, size cap, parse). The
// file lives in /dev/shm when there is one (memory: many times faster than a
// /tmp on disk), else in $TMPDIR or /tmp, and is removed when the fuzzer exits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

inline std::string &fuzz_input_path()
{
    static std::string path;
    return path;
}

inline void fuzz_remove_input()
{
    if (!fuzz_input_path().empty())
        unlink(fuzz_input_path().c_str());
}

inline const std::string &fuzz_write_input(const uint8_t *data, size_t size)
{
    static int fd = -1;
    if (fd < 0) {
        const char *tmp = std::getenv("TMPDIR");
        std::string dir = access("/dev/shm", W_OK | X_OK) == 0 ? "/dev/shm"
                          : tmp && *tmp                        ? tmp
                                                               : "/tmp";
        std::string tmpl = dir + "/gridloom-fuzz-XXXXXX";
        fd = mkstemp(&tmpl[0]);
        if (fd < 0)
            abort();
        fuzz_input_path() = tmpl;
        atexit(fuzz_remove_input);
    }
    if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
        abort();
    return fuzz_input_path();
}
