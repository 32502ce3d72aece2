// The command line of gridloom-convert (CLI11): its commands and their options,
// and the one place where a failure becomes a line on stderr and a status.
#include "convert/convert.h"

#include <CLI/CLI.hpp>
#include <allegro.h>
#include <cerrno>
#include <cstdio>

#include "convert/convert_commands.h"
#include "convert/convert_common.h"
#include "formats/state_health.h"
#include "version.h"

namespace
{

// "WxH", each side 4..64.
bool parse_tile_size(const std::string &s, int &w, int &h)
{
    // %n stores the number of characters read so far and does not count towards sscanf's result,
    // so a full match still returns 2. The small x is tried first; for "16X16" that attempt stops
    // after one number and the second format reads the text again from its start.
    int n = 0;
    if (std::sscanf(s.c_str(), "%dx%d%n", &w, &h, &n) != 2 &&
        std::sscanf(s.c_str(), "%dX%d%n", &w, &h, &n) != 2)
        return false;
    // The count from %n must reach the end of the text, which refuses anything trailing: "16x16px"
    // leaves n at 5 while the size is 7. The range test also turns away zero and the negative
    // numbers %d would accept.
    return size_t(n) == s.size() && w >= TILE_MIN && w <= TILE_MAX && h >= TILE_MIN &&
           h <= TILE_MAX;
}

// Shared by export and render, so the two commands describe their PALETTE argument alike.
const char PALETTE_HELP[] = "palette file the editor reads: a .pl file, a raw 768-byte palette "
                            "or a PCX picture (default: default.pl here)";

} // namespace

// Runs in a fixed order: the options are bound to local argument structures, the line is parsed
// into them, then the chosen command gets its own structure. Failures in the command arrive as
// exceptions and leave here as a status, so main only has to return the result.
int convert_main(int argc, const char *const *argv, std::ostream &out, std::ostream &err)
{
    CLI::App app{"Gridloom maps and tile sets out to Tiled TMX/TMJ, CSV and PNG; tile art in "
                 "from PNG sheets, and Tiled maps in.",
                 "gridloom-convert"};
    // Exactly one command is required. The dispatch below relies on this: once export, render and
    // import-map are ruled out, its last branch can only be import.
    app.require_subcommand(1, 1);
    // The two strings are joined by the preprocessor's adjacent literals, so GRIDLOOM_VERSION has
    // to be a string literal, not a variable.
    app.set_version_flag("--version", "gridloom-convert " GRIDLOOM_VERSION);
    app.footer(
        "Commands:\n"
        "  gridloom-convert export MAP.mp TILES.tl [PALETTE] [--to tmx|tmj|csv] [-o OUT]\n"
        "                          [--tileset embedded|external] [--csv-ids tiled|editor]\n"
        "                          [--transparent N]\n"
        "  gridloom-convert render MAP.mp TILES.tl [PALETTE] [--plane N|--all] -o OUT.png\n"
        "                          [--transparent N]\n"
        "  gridloom-convert import SHEET.png --tile WxH [-o TILES.tl] [--palette-out OUT.pl]\n"
        "                          [--palette IN] [--first N] [--count N] [--transparent N]\n"
        "                          [--avoid-ui]\n"
        "  gridloom-convert import-map MAP.tmx|MAP.tmj [-o OUT.mp] [--tiles OUT.tl]\n"
        "                          [--palette-out OUT.pl] [--palette IN] [--transparent N]\n"
        "Each command takes --help. Exit status: 0 done; 1 a bad input file or a file\n"
        "that cannot be written (nothing is written then); 2 a wrong command line.");

    // CLI11 keeps references to these fields and fills them during app.parse, so each argument
    // structure has to live in this function, outside any inner block that ends before the parse.
    ExportArgs ex;
    // Set before parsing, because an option missing from the command line leaves its variable
    // untouched. The relative name is looked up in the current directory.
    ex.palette = "default.pl";
    CLI::App *cmd_export =
        app.add_subcommand("export", "map and tile set to TMX/TSX, TMJ/TSJ or CSV, with a PNG "
                                     "tile sheet");
    cmd_export->add_option("MAP", ex.map, "map data file (.mp)")->required();
    cmd_export->add_option("TILES", ex.tiles, "tile list file (.tl)")->required();
    cmd_export->add_option("PALETTE", ex.palette, PALETTE_HELP);
    // The match is exact, so "TMX" in capitals is a usage error and the export code sees one of
    // these three spellings when the option is given.
    cmd_export->add_option("--to", ex.to, "tmx (default), tmj or csv")
        ->check(CLI::IsMember({"tmx", "tmj", "csv"}));
    cmd_export->add_option("-o", ex.out,
                           "the map file to write (default: MAP with the format's extension); "
                           "the tile set and sheet go beside it, named after TILES");
    // No default is stored here because it depends on the format, and --to may come later on the
    // same line. The choice has to wait until parsing is over.
    cmd_export
        ->add_option("--tileset", ex.tileset,
                     "embedded: the tile set inside the map; external: a TSX/TSJ file beside "
                     "it (default: external for TMX, embedded for TMJ)")
        ->check(CLI::IsMember({"embedded", "external"}));
    cmd_export
        ->add_option("--csv-ids", ex.csv_ids,
                     "tiled (default): tile 1 is 0 and an empty cell -1, as Tiled and the "
                     "engines' CSV loaders read; editor: the tile numbers, 0 empty")
        ->check(CLI::IsMember({"tiled", "editor"}));
    // CLI11 applies the range while parsing, so 256 ends with the usage status before a map or
    // tile file is opened.
    cmd_export
        ->add_option("--transparent", ex.transparent,
                     "mark palette entry N (0..255) see-through in the sheet (default: none)")
        ->check(CLI::Range(0, 255));

    RenderArgs re;
    re.palette = "default.pl";
    bool all_planes = false;
    CLI::App *cmd_render = app.add_subcommand("render", "the whole map as one PNG picture");
    cmd_render->add_option("MAP", re.map, "map data file (.mp)")->required();
    cmd_render->add_option("TILES", re.tiles, "tile list file (.tl)")->required();
    cmd_render->add_option("PALETTE", re.palette, PALETTE_HELP);
    // The pointer is kept only so that --all can name this option as one it excludes.
    CLI::Option *plane = cmd_render->add_option("--plane", re.plane, "only this plane (1..10)")
                             ->check(CLI::Range(1, 10));
    // Giving both --all and --plane is a usage error. The flag's value is not passed on to
    // convert_render; its part is to let the default be written out and to refuse the
    // contradictory pair.
    cmd_render->add_flag("--all", all_planes, "every plane, 1 to 10 (the default)")
        ->excludes(plane);
    cmd_render->add_option("-o", re.out, "the PNG file to write")->required();
    cmd_render
        ->add_option("--transparent", re.transparent,
                     "palette entry N (0..255) is see-through on every plane above the first "
                     "drawn (default: none)")
        ->check(CLI::Range(0, 255));

    ImportArgs im;
    // Held as text because one argument carries two numbers. The validator below judges it during
    // parsing, and the dispatch splits it into im.tile_w and im.tile_h.
    std::string tile_size;
    CLI::App *cmd_import =
        app.add_subcommand("import", "a PNG sheet cut into tiles, into a tile list file");
    cmd_import->add_option("SHEET", im.sheet, "PNG picture of tiles side by side")->required();
    cmd_import
        ->add_option("--tile", tile_size,
                     "tile size WxH, each side 4..64 (whole tiles are taken; a "
                     "partial last column or row is left out)")
        ->required()
        ->check(CLI::Validator(
            [](std::string &s) {
                // Scratch values, dropped after the check. CLI11 takes an empty string from a
                // validator as acceptance and any other string as the error text shown to the
                // user.
                int w, h;
                return parse_tile_size(s, w, h) ? std::string()
                                                : "tile size must be WxH, each side 4..64: " + s;
            },
            "WxH"));
    cmd_import->add_option("-o", im.out, "the tile list file to write (default: SHEET with .tl)");
    cmd_import->add_option("--palette-out", im.palette_out,
                           "also write the tiles' palette as a palette file");
    cmd_import->add_option("--palette", im.palette_in,
                           "map the colours onto this palette (nearest colour) instead of "
                           "keeping or reducing them");
    // Tiles are numbered from 1 here, as in the editor's tile numbers where 0 is empty, so --first
    // 0 is refused.
    cmd_import
        ->add_option("--first", im.first,
                     "the first tile of the sheet to take, from 1 (left to right, top to "
                     "bottom; default 1)")
        ->check(CLI::Range(1, 1 << 24));
    cmd_import
        ->add_option("--count", im.count,
                     "take only N tiles from the first on (left to right, top "
                     "to bottom)")
        ->check(CLI::Range(1, 100000));
    cmd_import
        ->add_option("--transparent", im.transparent,
                     "pixels of alpha below 128, and palette entries a tRNS chunk makes "
                     "see-through, go to entry N (0..255), which no other colour takes "
                     "(default: none; alpha is laid over black)")
        ->check(CLI::Range(0, 255));
    cmd_import->add_flag("--avoid-ui", im.avoid_ui,
                         "an indexed sheet's pixels on entries 0 and 252..255 (the editor shows "
                         "its interface colours there) move to the nearest other entries");

    ImportMapArgs mi;
    CLI::App *cmd_import_map = app.add_subcommand(
        "import-map", "a Tiled map (TMX or TMJ) into a map, a tile list and a palette file");
    cmd_import_map
        ->add_option("MAP", mi.map,
                     "the Tiled map (.tmx or .tmj), with its tile sets and PNG images")
        ->required();
    cmd_import_map->add_option("-o", mi.out, "the map file to write (default: MAP with .mp)");
    cmd_import_map->add_option("--tiles", mi.tiles_out,
                               "the tile list file to write (default: MAP with .tl)");
    cmd_import_map->add_option("--palette-out", mi.palette_out,
                               "the palette file to write (default: MAP with .pl)");
    cmd_import_map->add_option("--palette", mi.palette_in,
                               "map the colours onto this palette (nearest colour) instead of "
                               "keeping indexed images' palettes or reducing the colours");
    cmd_import_map
        ->add_option("--transparent", mi.transparent,
                     "see-through pixels (alpha below 128, a tile set's trans colour, tRNS "
                     "entries) go to entry N (0..255), which no other colour takes (default: "
                     "none; alpha is laid over black)")
        ->check(CLI::Range(0, 255));

    // Help and version requests are exceptions too, and in CLI11 they derive from ParseError.
    // Their handlers have to stay above the ParseError one, or --help would be reported as a wrong
    // command line.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp &e) {
        // For these requests app.exit prints the text to out and returns 0, so asking for help
        // counts as success.
        return app.exit(e, out, err);
    } catch (const CLI::CallForAllHelp &e) {
        return app.exit(e, out, err);
    } catch (const CLI::CallForVersion &e) {
        return app.exit(e, out, err);
    } catch (const CLI::ParseError &e) {
        // The message is written here instead of through app.exit, whose codes differ by kind of
        // error; scripts get the single usage status the footer promises.
        err << "gridloom-convert: " << e.what() << " (see gridloom-convert --help)\n";
        return CONVERT_BAD_USAGE;
    }

    // Allegro without a system driver: enough for the PCX decoder behind palettes
    // taken from pictures.
    if (!system_driver)
        install_allegro(SYSTEM_NONE, &errno, std::atexit);

    // Has to come before the command, since the check after it asks about what was recorded during
    // this run.
    state_health_reset(); // one run, one account of the state folder
    // Everything the commands throw is turned into a line and a status here. The bad_alloc handler
    // must precede the std::exception one, its base class, or running out of memory would get the
    // general message.
    try {
        if (cmd_export->parsed()) {
            convert_export(ex, out, err);
        } else if (cmd_render->parsed()) {
            convert_render(re, out, err);
        } else if (cmd_import_map->parsed()) {
            convert_import_map(mi, out, err);
        } else {
            // The result can be ignored: the validator has already accepted this same string, and
            // --tile is required, so the call only fills in the two sides.
            parse_tile_size(tile_size, im.tile_w, im.tile_h);
            convert_import(im, out, err);
        }
    } catch (const ConvertFailure &f) {
        // Here what is a data member, not the usual what() function; together with file it tells
        // the user which input or output stopped the run.
        err << "gridloom-convert: " << f.file << ": " << f.what << "\n";
        return CONVERT_BAD_INPUT;
    } catch (const std::bad_alloc &) {
        err << "gridloom-convert: out of memory (nothing was written)\n";
        return CONVERT_BAD_INPUT;
    } catch (const std::exception &e) { // a last fence: a library's own failure
        err << "gridloom-convert: " << e.what() << " (nothing was written)\n";
        return CONVERT_BAD_INPUT;
    }
    // The outputs are written; the versions they replaced could not all be kept.
    std::string why;
    // Reached only when the command returned normally. The warning leaves the status at success,
    // because the output itself is in place.
    if (state_health_warning_due(&why))
        err << "gridloom-convert: could not keep the replaced version of an output (" << why
            << "); the output was written\n";
    return CONVERT_OK;
}
