// The editor's command line and its working directory (see args.h). Files are
// read through the plain-data readers and put into the editing state through
// the snapshot apply functions, with the messages the editor's own load
// commands show for the same failures.
#include "app/args.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "app/palette.h"
#include "formats/file_io.h"
#include "formats/map_file.h"
#include "formats/palette_file.h"
#include "formats/tile_list.h"
#include "model/changes.h"
#include "model/files.h"
#include "model/snapshot.h"
#include "model/state.h"
#include "platform/dos.h"
#include "platform/platform.h"
#include "tiled/tiled_map.h"
#include "ui/func.h"
#include "version.h"

// --versions and --restore are carried out there.
#include "app/versions.h"

std::vector<std::string> args_files;
std::string args_shared;

namespace
{

const char USAGE[] =
    "Usage: gridloom [FILE...]\n"
    "       gridloom --versions FILE | --restore FILE [N]\n"
    "Gridloom, a tile map editor for 2D games.\n"
    "\n"
    "Each FILE is opened by what it holds: a map data file, a tile list file, a\n"
    "palette file, a raw 768-byte palette or a PCX picture's palette; they are\n"
    "applied in the order tiles, palette, map. A Tiled map (.tmx, .tmj) brings\n"
    "its map, tiles and palette at once, after them. The editor starts in the directory\n"
    "of the first FILE. Without one it works in the current directory when it can\n"
    "write there, else in $XDG_DATA_HOME/gridloom (made on the first run with the\n"
    "start-up palette and the sample tile set and map).\n"
    "\n"
    "  --help               this text\n"
    "  --version            the version\n"
    "  --versions FILE      list the versions of FILE that saves replaced (number,\n"
    "                       date and time, size), newest first\n"
    "  --restore FILE [N]   put version N of FILE (default 1, the newest) back in\n"
    "                       its place; the file it replaces is kept as a version\n"
    "  --                   every later argument is a FILE\n"
    "\n"
    "While the map, tile set or palette has unsaved changes the editor keeps a\n"
    "recovery copy of them, offered at the next start after a crash; a save keeps\n"
    "the file it replaces (the last 10 versions of each).\n";

// The files the editor copies into a new working directory of its own.
const char *const SEED_FILES[] = {"default.pl", "sample.tl", "sample.mp"};

std::string lower_extension(const std::string &path)
{
    size_t slash = path.rfind('/');
    size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return "";
    std::string ext = path.substr(dot);
    for (char &c : ext)
        c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return ext;
}

std::string dir_of(const std::string &path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Copies src to dst only when dst does not exist (O_EXCL: never over a file a
// user has put there meanwhile). A copy that fails half-way is removed.
void copy_if_missing(const std::string &src, const std::string &dst)
{
    std::vector<uint8_t> bytes;
    if (file_read_bytes(src, size_t(1) << 24, true, bytes) != FILE_READ_OK)
        return;
    int fd = open(dst.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0 && errno != EINTR)
            break;
        if (n > 0)
            done += size_t(n);
    }
    if (close(fd) != 0 || done != bytes.size())
        unlink(dst.c_str());
}

// One failure: the line on stderr, and the box the editor shows for it.
void report(const std::string &path, const char *message)
{
    std::fprintf(stderr, "gridloom: %s: %s\n", path.c_str(), message);
    msg_box(message, "Ok", "");
}

bool open_tiles(const std::string &path)
{
    TileSetData set;
    TileListResult r = tile_list_read_data(path, set);
    if (r == TL_INVALID) {
        report(path, "Invalid Tile List File!");
        return false;
    }
    if (r != TL_OK || tiles_apply(set) != 0) { // cannot be opened, or no memory
        report(path, "Unable To Load Tile List File!");
        return false;
    }
    curtile = 1; // as after the editor's Load Tiles
    changes_saved(PART_TILES);
    return true;
}

bool open_map(const std::string &path)
{
    // Straight into the map's cells, as the editor's Load Map reads (no plain
    // copy of its 6.9 MB between).
    MapResult r = map_read_file(path);
    if (r == MAP_INVALID) {
        report(path, "Invalid Map Data File!");
        return false;
    }
    if (r != MAP_OK) {
        report(path, "Unable To Load Map Data File!");
        return false;
    }
    changes_saved(PART_MAP);
    return true;
}

// The messages of the editor's palette loading: a picture's palette that cannot
// be taken, a palette file that cannot be read, one without its signature.
void open_palette(const std::string &path)
{
    struct stat st;
    bool picture = stat(path.c_str(), &st) == 0 && st.st_size > PAL_FILE_SIZE;
    PALETTE pal;
    std::memcpy(pal, global_pal, sizeof pal);
    PaletteResult r = palette_read_any_file(path, pal);
    if (r == PAL_OK) {
        palette_apply(pal);
        prime_palette();
        plat_set_pallete(global_pal);
        changes_saved(PART_PALETTE);
        return;
    }
    if (r == PAL_INVALID || r == PAL_NO_KIND)
        report(path, "Invalid Palette File!");
    else if (picture || r == PAL_BAD_PICTURE)
        report(path, "Unable To Load Palette From File!");
    else
        report(path, "Unable To Load Palette File!");
}

// A Tiled map (TMX or TMJ): its map, tiles and palette, read through the same
// reader as gridloom-convert's import-map, read whole before any is applied. The
// map takes the name MAP.mp beside it (args_map_name), so a save never goes
// over the Tiled file. Nothing counts as saved: these are no files of the
// editor's own.
bool open_tiled(const std::string &path)
{
    TiledImport im;
    TiledError e;
    if (!tiled_import(path, TiledImportOptions(), im, e)) {
        std::fprintf(stderr, "gridloom: %s: %s\n", e.file.c_str(), e.what.c_str());
        msg_box("Unable To Load Map Data File!", "Ok", "");
        return false;
    }
    for (const std::string &w : im.warnings)
        std::fprintf(stderr, "gridloom: %s: warning: %s\n", path.c_str(), w.c_str());
    if (tiles_apply(im.tiles) != 0 || map_apply(im.map) != 0) {
        report(path, "Unable To Load Map Data File!");
        return false;
    }
    curtile = 1;
    palette_apply(im.pal);
    prime_palette();
    plat_set_pallete(global_pal);
    size_t dot = path.rfind('.');
    args_map_name = path.substr(0, dot) + ".mp";
    return true;
}

} // namespace

std::string args_map_name;

ArgsKind args_kind(const std::string &native_path)
{
    struct stat st;
    int fd = -1;
    if (stat(native_path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        fd = open(native_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0) {
        uint8_t head[16] = {};
        ssize_t n = read(fd, head, sizeof head);
        close(fd);
        auto starts = [&](const char *sig, size_t len) {
            return n >= ssize_t(len) && std::memcmp(head, sig, len) == 0;
        };
        if (starts(MAP_SIGNATURE, MAP_SIG_SIZE))
            return ARGS_MAP;
        if (starts(TL_SIGNATURE, TL_SIG_SIZE))
            return ARGS_TILES;
        if (starts(PAL_SIGNATURE, PAL_SIG_SIZE) || st.st_size == PAL_RAW_SIZE)
            return ARGS_PALETTE;
        if (n >= 1 && head[0] == 0x0A && st.st_size > PAL_FILE_SIZE) // a PCX picture
            return ARGS_PALETTE;
    }
    std::string ext = lower_extension(native_path);
    if (ext == ".mp")
        return ARGS_MAP;
    if (ext == ".tl")
        return ARGS_TILES;
    if (ext == ".pl" || ext == ".pal" || ext == ".pcx")
        return ARGS_PALETTE;
    return ARGS_UNKNOWN;
}

std::string args_shared_dir()
{
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return "";
    exe[n] = 0;
    std::string dir = dir_of(exe) + "/" + GRIDLOOM_DATA_FROM_BIN;
    struct stat st;
    return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? dir : "";
}

std::string args_choose_work_dir(const std::vector<std::string> &files, bool cwd_writable,
                                 const char *xdg_data_home, const char *home,
                                 const std::string &shared_dir)
{
    struct stat st;
    if (!files.empty()) {
        std::string dir = dir_of(files.front());
        if (stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            return dir;
    }
    if (cwd_writable)
        return "";
    std::string base;
    if (xdg_data_home && xdg_data_home[0] == '/')
        base = xdg_data_home; // a relative value is to be ignored
    else if (home && home[0] == '/')
        base = std::string(home) + "/.local/share";
    else
        return "";
    std::string dir = base + "/gridloom";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return "";
    if (!shared_dir.empty())
        for (const char *name : SEED_FILES)
            copy_if_missing(shared_dir + "/" + name, dir + "/" + name);
    return dir;
}

int args_parse(int argc, const char *const *argv)
{
    std::vector<std::string> files;
    bool options = true;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (options && a == "--") {
            options = false;
        } else if (options && a == "--help") {
            std::fputs(USAGE, stdout);
            std::fputs(versions_help_lines().c_str(), stdout);
            return 0;
        } else if (options && (a == "--versions" || a == "--restore")) {
            return versions_command(std::vector<std::string>(argv + i, argv + argc));
        } else if (options && a == "--version") {
            std::printf("gridloom %s\n", GRIDLOOM_VERSION);
            return 0;
        } else if (options && a.size() > 1 && a[0] == '-') {
            std::fprintf(stderr, "gridloom: unknown option '%s' (see gridloom --help)\n",
                         a.c_str());
            return 2;
        } else {
            files.push_back(a);
        }
    }

    char cwd[4096];
    std::string here = getcwd(cwd, sizeof cwd) ? cwd : "";
    for (std::string &f : files)
        if (!f.empty() && f[0] != '/' && !here.empty())
            f = here + "/" + f;
    args_files = files;
    args_shared = args_shared_dir();
    std::string dir =
        args_choose_work_dir(files, access(".", W_OK) == 0, std::getenv("XDG_DATA_HOME"),
                             std::getenv("HOME"), args_shared);
    if (!dir.empty() && chdir(dir.c_str()) != 0)
        std::fprintf(stderr, "gridloom: cannot work in %s: %s\n", dir.c_str(),
                     std::strerror(errno));
    return -1;
}

bool args_open_files()
{
    std::vector<std::string> files;
    files.swap(args_files);
    // The start-up palette found nothing in the working directory (looked up as
    // start-up does, so "DEFAULT.PL" there counts as the directory's own).
    struct stat st;
    std::string local = dos_resolve("default.pl");
    if (!args_shared.empty() && !local.empty() && stat(local.c_str(), &st) != 0 && errno == ENOENT)
        open_palette(args_shared + "/default.pl");

    std::vector<std::string> kinds[4];
    std::vector<std::string> tiled;
    for (const std::string &f : files) {
        if (tiled_is_map_name(f)) {
            tiled.push_back(f);
            continue;
        }
        ArgsKind k = args_kind(f);
        if (k == ARGS_UNKNOWN) {
            bool exists = stat(f.c_str(), &st) == 0;
            std::fprintf(stderr, "gridloom: %s: %s\n", f.c_str(),
                         !exists               ? std::strerror(errno)
                         : S_ISDIR(st.st_mode) ? "is a directory"
                                               : "not a map, tile list or palette file");
            continue;
        }
        kinds[k].push_back(f);
    }
    bool changed = false;
    for (const std::string &f : kinds[ARGS_TILES])
        changed |= open_tiles(f);
    for (const std::string &f : kinds[ARGS_PALETTE])
        open_palette(f);
    for (const std::string &f : kinds[ARGS_MAP])
        changed |= open_map(f);
    for (const std::string &f : tiled)
        changed |= open_tiled(f);
    return changed;
}
