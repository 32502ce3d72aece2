// Helpers shared by the tests: temporary directories, whole-file I/O, a fresh
// editor started on the scripted platform, and memory that runs out on demand.
#include "test_support.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

#include "core/init.h"
#include "scripted_platform.h"

std::string make_temp_dir()
{
    char tmpl[] = "/tmp/gridloom-test-XXXXXX";
    if (!mkdtemp(tmpl))
        throw std::runtime_error("mkdtemp failed");
    return tmpl;
}

std::string start_editor_in_temp_dir()
{
    std::string dir = make_temp_dir();
    if (chdir(dir.c_str()) != 0)
        throw std::runtime_error("chdir failed");
    script::reset();
    if (initialize() != 0)
        throw std::runtime_error("initialize failed");
    return dir;
}

void write_file(const std::string &path, const std::string &bytes)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string read_file(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

namespace
{
int nothrow_left = -1; // allocations still allowed; < 0: no limit
}

void fail_nothrow_new_after(int n)
{
    nothrow_left = n;
}

// Replaces the library's non-throwing new[] for the whole test binary: the same
// behaviour (the throwing form, nullptr instead of the exception) plus the limit.
void *operator new[](std::size_t size, const std::nothrow_t &) noexcept
{
    if (nothrow_left == 0)
        return nullptr;
    if (nothrow_left > 0)
        nothrow_left--;
    try {
        return ::operator new[](size);
    } catch (...) {
        return nullptr;
    }
}
