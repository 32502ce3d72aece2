// Shared pieces of gridloom-convert. See convert_common.h.
#include "convert/convert_common.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "formats/file_io.h"
#include "formats/palette_file.h"

void convert_fail(const std::string &file, const std::string &what)
{
    // Control leaves the command here, so callers need no return after a failure; the switches
    // below rely on this for cases that have no break.
    throw ConvertFailure{file, what};
}

std::vector<uint8_t> convert_read_map_bytes(const std::string &path, int &width, int &height)
{
    std::vector<uint8_t> bytes;
    if (file_read_bytes(path, MAP_MAX_FILE, false, bytes) != FILE_READ_OK)
        convert_fail(path, "cannot open the map file");
    // On success this also fills width and height for the caller.
    if (!map_check(bytes.data(), bytes.size(), width, height))
        convert_fail(path, "not a valid map file (signature \"V100MAPDATA\", sizes 4..192, "
                           "every cell record present)");
    return bytes;
}

MapData convert_read_map(const std::string &path)
{
    int w, h;
    std::vector<uint8_t> bytes = convert_read_map_bytes(path, w, h);
    MapData map;
    // The bytes have already passed map_check, so a bad file ends in the call above and the result
    // of map_parse is not looked at.
    map_parse(bytes.data(), bytes.size(), map);
    return map;
}

TileSetData convert_read_tiles(const std::string &path)
{
    TileSetData set;
    switch (tile_list_read_data(path, set)) {
    case TL_OK:
        return set;
    case TL_CANNOT_OPEN:
        convert_fail(path, "cannot open the tile list file");
    // Every status other than success or a failed open gets this one message.
    default:
        convert_fail(path, "not a valid tile list file (signature \"V100TILELIST\", 1..255 "
                           "tiles of 4..64 pixels a side, every pixel present)");
    }
}

void convert_read_palette(const std::string &path, RGB *pal)
{
    // Only PAL_OK returns; each other case throws, so none falls into the next.
    switch (palette_read_any_file(path, pal)) {
    case PAL_OK:
        return;
    case PAL_CANNOT_OPEN:
        convert_fail(path, "cannot open the palette file");
    case PAL_INVALID:
        convert_fail(path, "not a valid palette file (779 bytes must begin with \"V100PALETTE\")");
    case PAL_NO_KIND:
        convert_fail(path, "not a palette: a palette file has 779 bytes, a raw palette 768, and "
                           "a longer file must be a PCX picture");
    default:
        convert_fail(path, "no palette to take: not an 8-bit PCX picture with a 256-colour "
                           "palette");
    }
}

namespace
{

// Why a file could not be written, as far as the file system tells ("" when
// nothing plain explains it).
std::string unwritable_reason(const std::string &path)
{
    // The checks run after the write has failed and look at the disk as it is then, from the most
    // specific cause to the most general. The first that fits is the one reported, and each text
    // starts with ": " because it is appended to the caller's message.
    if (path.empty())
        return ": no file name given";
    struct stat st;
    // lstat looks at the link itself; stat would follow it, and simply fail on a loop.
    if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && file_save_target(path).empty())
        return ": a link that is not followed (a loop, or another user's link in a shared "
               "sticky folder)";
    // This refills st with what the path leads to. The permission test further down uses it, and
    // only when exists is true.
    bool exists = stat(path.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode))
        return ": it is a directory";
    // A bare file name has no directory part and means the current directory: "a.tmx" checks ".",
    // "out/a.tmx" checks "out/".
    std::string dir = path_dir(path).empty() ? "." : path_dir(path);
    struct stat d;
    if (stat(dir.c_str(), &d) != 0)
        return errno == ENOTDIR ? ": a part of its path is not a directory"
                                : ": its directory does not exist";
    if (!S_ISDIR(d.st_mode))
        return ": a part of its path is not a directory";
    if (access(dir.c_str(), W_OK) != 0)
        return ": its directory cannot be written";
    // The owner's write bit is tested besides access(), because for root access() grants writing
    // even to a file marked read-only.
    if (exists && (!(st.st_mode & S_IWUSR) || access(path.c_str(), W_OK) != 0))
        return ": the file is read-only";
    return "";
}

} // namespace

void convert_write_all(const std::vector<FileOut> &files, const std::vector<std::string> &inputs)
{
    // Every output is compared with every input before anything is written, so a clash found at
    // the last file still leaves the disk unchanged.
    for (const FileOut &f : files) {
        struct stat o;
        if (stat(f.native_path.c_str(), &o) != 0)
            continue; // a new file cannot be an input
        for (const std::string &in : inputs) {
            struct stat i;
            // Device and inode identify the file itself, so "a.png", "./a.png" and a link to it
            // count as the same. An input that stat cannot find is passed over.
            if (stat(in.c_str(), &i) == 0 && i.st_dev == o.st_dev && i.st_ino == o.st_ino)
                convert_fail(f.native_path, "an output would overwrite this input file; choose "
                                            "another -o (nothing was written)");
        }
    }
    std::string failed;
    // file_replace_all reports through failed which output stopped it, and the reason is then
    // looked up for that path.
    if (file_replace_all(files, &failed) != 0)
        convert_fail(failed, "cannot write the file" + unwritable_reason(failed) +
                                 " (nothing was written)");
}

std::string cell_text_utf8(const char *bytes, size_t n, bool stop_at_zero)
{
    std::string s;
    for (size_t i = 0; i < n && (bytes[i] || !stop_at_zero); i++) {
        // Plain char may be signed; without the cast a byte such as 0xE9 could turn into a huge
        // code.
        unsigned c = static_cast<unsigned char>(bytes[i]);
        // Byte 0x01 becomes 0x2401 and 0x7F becomes 0x2421; every other byte keeps its number.
        unsigned code = c < 0x20 ? 0x2400 + c : c == 0x7F ? 0x2421 : c;
        if (code < 0x80) {
            s += char(code);
        } else if (code < 0x800) {
            // Two bytes, for 0x80 to 0xFF: 0xE9 gives 0xC3 0xA9.
            s += char(0xC0 | (code >> 6));
            s += char(0x80 | (code & 0x3F));
        } else {
            // Only the control pictures get here: 0x2401 gives 0xE2 0x90 0x81.
            s += char(0xE0 | (code >> 12));
            s += char(0x80 | ((code >> 6) & 0x3F));
            s += char(0x80 | (code & 0x3F));
        }
    }
    return s;
}

std::string path_dir(const std::string &path)
{
    size_t slash = path.rfind('/');
    // The slash stays on, so a file name can be appended directly: "maps/a.mp" gives "maps/".
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::string path_stem(const std::string &path)
{
    // The dot is searched in the file name alone, so one in a directory, as in "maps.old/a", cuts
    // nothing. Only the last extension goes ("a.b.mp" gives "a.b"), and a name whose only dot
    // comes first, such as ".tl", stays whole.
    std::string name = path.substr(path_dir(path).size());
    size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string path_with_ext(const std::string &path, const std::string &ext)
{
    // ext brings its own dot: "maps/a.mp" with ".tmx" gives "maps/a.tmx". A name without an
    // extension just gains one.
    return path_dir(path) + path_stem(path) + ext;
}
