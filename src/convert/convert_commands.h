// The three commands of gridloom-convert, called by convert_main once the
// command line is parsed. Each throws ConvertFailure on bad input, having
// written nothing; reports and warnings go to out and err.
#pragma once

#include <ostream>
#include <string>

struct ExportArgs {
    std::string map, tiles, palette;
    std::string to = "tmx"; // tmx, tmj or csv
    std::string out;        // "" = the map's name with the format's extension
};
void convert_export(const ExportArgs &a, std::ostream &out, std::ostream &err);

struct RenderArgs {
    std::string map, tiles, palette, out;
    int plane = 0; // 1..10, or 0 for every plane
};
void convert_render(const RenderArgs &a, std::ostream &out, std::ostream &err);

struct ImportArgs {
    std::string sheet;
    int tile_w = 0, tile_h = 0;
    int count = 0;           // take only the first count tiles; 0 = all
    std::string out;         // "" = the sheet's name with ".tl"
    std::string palette_out; // "" = none
    std::string palette_in;  // "" = keep the sheet's palette / reduce its colours
};
void convert_import(const ImportArgs &a, std::ostream &out, std::ostream &err);
