// Fuzz target helper: each input is written to one temporary file, so the
// readers are driven through their real file path (open, size cap, parse).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

inline const std::string &fuzz_write_input(const uint8_t *data, size_t size)
{
    static std::string path;
    static int fd = -1;
    if (fd < 0) {
        char tmpl[] = "/tmp/gridloom-fuzz-XXXXXX";
        fd = mkstemp(tmpl);
        if (fd < 0)
            abort();
        path = tmpl;
    }
    if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
        abort();
    return path;
}
