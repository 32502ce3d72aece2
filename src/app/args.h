// The editor's command line (gridloom [FILE...], --help, --version) and the
// directory an editor works in. main calls args_parse before start-up; the map
// screen calls args_open_files once its first picture is drawn.
#pragma once

#include <string>
#include <vector>

// Reads the command line. Prints the usage or the version (stdout) and returns 0,
// prints a clear error (stderr) and returns 2 for an unknown option, returns
// versions_command's status for --versions and --restore, or returns
// -1: then the files are kept for args_open_files and the process has moved to
// the directory the editor works in (args_choose_work_dir).
int args_parse(int argc, const char *const *argv);

// The kinds a file given on the command line can be, found by what it holds.
enum ArgsKind {
    ARGS_UNKNOWN,
    ARGS_MAP,     // "V100MAPDATA"
    ARGS_TILES,   // "V100TILELIST"
    ARGS_PALETTE, // "V100PALETTE", a raw 768-byte palette, or a PCX picture's palette
};
// By the file's first bytes and size, as the readers judge them; a file that
// cannot be read or holds none of these is judged by its name's extension
// (.mp, .tl, .pl / .pal / .pcx), so that its reader gives the editor's message.
ArgsKind args_kind(const std::string &native_path);

// The directory to work in, made ready, or "" to stay where the process is.
// With files: the directory of the first. Without: the current directory when
// it is writable, else $XDG_DATA_HOME/gridloom (~/.local/share/gridloom), made
// on the first run and given default.pl and the samples from shared_dir where
// it lacks them (a file already there is never replaced).
std::string args_choose_work_dir(const std::vector<std::string> &files, bool cwd_writable,
                                 const char *xdg_data_home, const char *home,
                                 const std::string &shared_dir);

// share/gridloom beside the installed program, or "" (not installed: a build tree).
std::string args_shared_dir();

// The files to open (absolute paths, in the order given) and the shared data
// directory, as args_parse left them; tests set them directly.
extern std::vector<std::string> args_files;
extern std::string args_shared;

// Opens what the command line gave: the shared default.pl when the directory
// has none, then every tile list, every palette, every map (in that order,
// whatever the order given), each through its reader and applied to the editing
// state. A file that cannot be read gets its reader's message box (and a line
// on stderr); the state keeps what it had. Returns true when the tile set or
// the map changed (the map screen then redraws). The list is emptied.
// A Tiled map (.tmx, .tmj) is opened after them, its map, tile set and palette
// at once, through the reader gridloom-convert's import-map uses.
bool args_open_files();

// The name a map opened from a Tiled map takes (MAP.mp beside it; "" when none
// was), for the map screen to keep as its file name.
extern std::string args_map_name;
