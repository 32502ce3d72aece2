// The commands of gridloom-convert, called by convert_main once the
// command line is parsed. Each throws ConvertFailure on bad input, having
// written nothing; reports and warnings go to out and err.
#pragma once

#include <ostream>
#include <string>

struct ExportArgs {
    std::string map, tiles, palette;
    std::string to = "tmx"; // tmx, tmj or csv
    std::string out;        // "" = the map's name with the format's extension
    // "embedded" (the tile set inside the map), "external" (a TSX or TSJ beside
    // it), or "" for the format's usual form: external for TMX, embedded for TMJ.
    std::string tileset;
    std::string csv_ids = "tiled"; // tiled: 0-based, -1 empty; editor: the tile numbers
    int transparent = -1;          // the sheet's see-through entry, -1 none
};
void convert_export(const ExportArgs &a, std::ostream &out, std::ostream &err);

struct RenderArgs {
    std::string map, tiles, palette, out;
    int plane = 0;        // 1..10, or 0 for every plane
    int transparent = -1; // see-through on the planes above the first drawn
};
void convert_render(const RenderArgs &a, std::ostream &out, std::ostream &err);

struct ImportArgs {
    std::string sheet;
    int tile_w = 0, tile_h = 0;
    int first = 1;           // the first tile of the sheet to take, from 1
    int count = 0;           // take only count tiles; 0 = all from first on
    std::string out;         // "" = the sheet's name with ".tl"
    std::string palette_out; // "" = none
    std::string palette_in;  // "" = keep the sheet's palette / reduce its colours
    int transparent = -1;    // the entry see-through pixels go to, -1 none
    bool avoid_ui = false;   // move an indexed sheet's pixels off entries 0, 252..255
};
void convert_import(const ImportArgs &a, std::ostream &out, std::ostream &err);

struct ImportMapArgs {
    std::string map;         // a TMX or TMJ map
    std::string out;         // "" = the map's name with ".mp"
    std::string tiles_out;   // "" = the map's name with ".tl"
    std::string palette_out; // "" = the map's name with ".pl"
    std::string palette_in;  // "" = reduce the colours / keep an indexed image's palette
    int transparent = -1;    // the entry see-through pixels go to, -1 none
};
void convert_import_map(const ImportMapArgs &a, std::ostream &out, std::ostream &err);
