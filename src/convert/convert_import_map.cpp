// import-map: a Tiled map (TMX or TMJ, with its tile sets and PNG images) into
// a map data file, a tile list file and a palette file, through the reader the
// editor opens such maps with (tiled/tiled_map.h). Called by convert_main.
#include <set>

#include "convert/convert_commands.h"
#include "convert/convert_common.h"
#include "formats/palette_file.h"
#include "tiled/tiled_map.h"

void convert_import_map(const ImportMapArgs &a, std::ostream &out, std::ostream &err)
{
    PALETTE given;
    TiledImportOptions options;
    options.transparent = a.transparent;
    if (!a.palette_in.empty()) {
        convert_read_palette(a.palette_in, given);
        options.palette = given;
    }
    TiledImport im;
    TiledError e;
    if (!tiled_import(a.map, options, im, e))
        convert_fail(e.file, e.what + " (nothing was written)");

    std::string map_out = a.out.empty() ? path_with_ext(a.map, ".mp") : a.out;
    std::string tl_out = a.tiles_out.empty() ? path_with_ext(a.map, ".tl") : a.tiles_out;
    std::string pl_out = a.palette_out.empty() ? path_with_ext(a.map, ".pl") : a.palette_out;
    // Renamed in this order, the map last, so that a map on disk never comes
    // with tiles older than itself.
    std::vector<FileOut> files{{tl_out, tile_list_encode_data(im.tiles)},
                               {pl_out, palette_encode(im.pal)},
                               {map_out, map_encode_data(im.map)}};
    std::set<std::string> seen;
    for (const FileOut &f : files)
        if (!seen.insert(f.native_path).second)
            convert_fail(f.native_path,
                         "two of the outputs would have this name (nothing was written)");
    std::vector<std::string> inputs = im.inputs;
    if (!a.palette_in.empty())
        inputs.push_back(a.palette_in);
    if (map_cells_have_numbers_above_255(im.map.cells.data(), im.map.cells.size()))
        err << "gridloom-convert: " << a.map
            << ": warning: values above 255 in the cells are saved as 255, as the editor "
               "saves them\n";
    convert_write_all(files, inputs);

    for (const std::string &w : im.warnings)
        err << "gridloom-convert: " << a.map << ": warning: " << w << "\n";
    for (const std::string &r : im.reports)
        out << a.map << ": " << r << "\n";
    out << "wrote " << tl_out << ", " << pl_out << ", " << map_out << " (" << im.map.width << " x "
        << im.map.height << " cells)\n";
}
