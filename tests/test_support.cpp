// Helpers shared by the tests: temporary directories, whole-file I/O, a fresh
// editor started on the scripted platform, and memory that runs out on demand.
#include "test_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <new>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "app/init.h"
#include "model/state.h"
#include "platform/platform.h"
#include "scripted_platform.h"
#include "ui/func.h"

namespace
{

// Removes a tree without following links, giving every directory back the
// permissions to be read and emptied first (tests take them away).
void remove_tree(const std::string &path)
{
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return;
    if (S_ISDIR(st.st_mode)) {
        chmod(path.c_str(), 0700);
        if (DIR *d = opendir(path.c_str())) {
            std::vector<std::string> names;
            while (dirent *e = readdir(d))
                if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                    names.push_back(e->d_name);
            closedir(d);
            for (const std::string &n : names)
                remove_tree(path + "/" + n);
        }
        rmdir(path.c_str());
    } else {
        unlink(path.c_str());
    }
}

// Every directory a test process makes lies under one of its own in the system's
// temp folder, removed when the process ends.
struct TempRoot {
    std::string path;
    ~TempRoot()
    {
        if (!path.empty())
            remove_tree(path);
    }
};
TempRoot temp_root;

} // namespace

std::string make_temp_dir()
{
    if (temp_root.path.empty()) {
        const char *tmp = std::getenv("TMPDIR");
        std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/gridloom-test-XXXXXX";
        if (!mkdtemp(&tmpl[0]))
            throw std::runtime_error("mkdtemp failed");
        temp_root.path = tmpl;
    }
    static int serial = 0;
    std::string dir = temp_root.path + "/" + std::to_string(++serial);
    if (mkdir(dir.c_str(), 0700) != 0)
        throw std::runtime_error("mkdir failed");
    return dir;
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
int nothrow_left = -1;                    // allocations still allowed; < 0: no limit
int throwing_left = -1;                   // the same for the throwing new
thread_local bool inside_nothrow = false; // in the non-throwing new[] of this thread
} // namespace

void fail_nothrow_new_after(int n)
{
    nothrow_left = n;
}

void fail_new_after(int n)
{
    throwing_left = n;
}

// Replaces the library's non-throwing new[] for the whole test binary: the same
// behaviour (the throwing form, nullptr instead of the exception) plus the limit.
void *operator new[](std::size_t size, const std::nothrow_t &) noexcept
{
    if (nothrow_left == 0)
        return nullptr;
    if (nothrow_left > 0)
        nothrow_left--;
    inside_nothrow = true;
    void *p;
    try {
        p = ::operator new[](size);
    } catch (...) {
        p = nullptr;
    }
    inside_nothrow = false;
    return p;
}

// Replaces the scalar new and delete (throwing and not) for the whole test
// binary, on malloc and free as the library's own, plus the limit of
// fail_new_after. The array forms stay the library's.
void *operator new(std::size_t size)
{
    if (throwing_left >= 0 && !inside_nothrow) {
        if (throwing_left == 0)
            throw std::bad_alloc();
        throwing_left--;
    }
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    return std::malloc(size ? size : 1);
}

void operator delete(void *p) noexcept
{
    std::free(p);
}

void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete(void *p, const std::nothrow_t &) noexcept
{
    std::free(p);
}

bool box_shows(const char *message)
{
    int m = static_cast<int>(std::strlen(message));
    int x1, y1, x2, y2;
    script::pointer_range(x1, y1, x2, y2);
    if (x1 != 320 - 4 * (m + 4) || y1 != 240)
        return false;
    BITMAP *want = create_bitmap_ex(8, 8 * m, 8);
    clear_to_color(want, MEDIUM_COLOR);
    textout_ex(want, font, message, 0, 0, BLACK_COLOR, -1);
    bool ok = true;
    for (int x = 0; x < 8 * m && ok; x++)
        for (int y = 0; y < 8 && ok; y++)
            ok = getpixel(vscreen, 320 - 4 * m + x, 250 + y) == getpixel(want, x, y);
    destroy_bitmap(want);
    return ok;
}

void give_name(const std::string &name)
{
    script::wait(2);
    script::type(std::string(12, '\b'));
    script::type(name);
    script::tap(KEY_ENTER, 13);
    script::wait(2);
}

void make_tile_set(int n, int w, int h,
                   const std::function<unsigned char(int k, int x, int y)> &pixel, int current)
{
    for (int i = 1; i <= numtiles; i++) {
        free_tile(tile_array[i]);
        tile_array[i] = nullptr;
    }
    tilesize_x = w;
    tilesize_y = h;
    for (int i = 1; i <= n; i++) {
        tile_array[i] = new_tile();
        for (int x = 0; x < w; x++)
            for (int y = 0; y < h; y++)
                tile_array[i][x * h + y] = pixel(i, x, y);
    }
    numtiles = n;
    curtile = current;
}

void make_tile_set(int n, int size)
{
    make_tile_set(n, size, size,
                  [](int k, int, int) { return static_cast<unsigned char>(k & 0xff); });
}

int write_pcx_picture(const std::string &path, const RGB *pal, int colour)
{
    BITMAP *bmp = create_bitmap_ex(8, 4, 4);
    if (!bmp)
        return -1;
    clear_to_color(bmp, colour);
    int r = save_pcx(path.c_str(), bmp, pal);
    destroy_bitmap(bmp);
    return r;
}

std::set<std::string> files_in(const std::string &dir)
{
    std::set<std::string> names;
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d))
            if (e->d_name[0] != '.')
                names.insert(e->d_name);
        closedir(d);
    }
    return names;
}

MapData cleared_map(int w, int h)
{
    MapData m;
    m.width = w;
    m.height = h;
    m.cells.resize(size_t(w) * h);
    for (MapCell &c : m.cells)
        clear_cell(c);
    return m;
}

TileSetData pattern_tiles(int n, int w, int h)
{
    TileSetData t;
    t.count = n;
    t.width = w;
    t.height = h;
    t.pixels.resize(size_t(n) * w * h);
    for (size_t i = 0; i < t.pixels.size(); i++)
        t.pixels[i] = uint8_t(i * 7 + i / 13);
    return t;
}

void write_bytes(const std::string &path, const std::vector<uint8_t> &bytes)
{
    write_file(path, std::string(bytes.begin(), bytes.end()));
}

std::vector<uint8_t> read_bytes(const std::string &path)
{
    std::string s = read_file(path);
    return std::vector<uint8_t>(s.begin(), s.end());
}
