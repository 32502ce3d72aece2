// Palette files on bytes, and their reading and writing on disk. See palette_file.h.
#include "formats/palette_file.h"

#include <cstring>

#include "formats/byte_cursor.h"
#include "formats/file_io.h"
#include "formats/pcx.h"

// Converts 256 colours between RGB entries and two byte layouts: raw red, green, blue triples, or
// a signature with a separate table for each component. palette_read_file is told the layout
// through its expected size, while palette_read_any_file chooses by file length and falls back to
// decoding a PCX picture. Every failure is found before the first entry is stored, so pal then
// keeps its old colours.
const char PAL_SIGNATURE[PAL_SIG_SIZE + 1] = "V100PALETTE";

PaletteResult palette_decode_raw(const uint8_t *data, size_t size, RGB *pal)
{
    if (size < PAL_RAW_SIZE)
        return PAL_CANNOT_OPEN;
    ByteCursor c = byte_cursor(data, size);
    // Only the three colour fields are set; an entry's filler byte keeps what it held.
    for (int i = 0; i < 256; i++) {
        pal[i].r = cursor_get8(c);
        pal[i].g = cursor_get8(c);
        pal[i].b = cursor_get8(c);
    }
    return PAL_OK;
}

PaletteResult palette_decode_file(const uint8_t *data, size_t size, RGB *pal)
{
    if (size < PAL_SIG_SIZE || std::memcmp(data, PAL_SIGNATURE, PAL_SIG_SIZE) != 0)
        return PAL_INVALID;
    if (size < PAL_FILE_SIZE)
        return PAL_CANNOT_OPEN;
    for (int i = 0; i < 256; i++) {
        pal[i].r = data[PAL_RED_OFFSET + i];
        pal[i].g = data[PAL_GREEN_OFFSET + i];
        pal[i].b = data[PAL_BLUE_OFFSET + i];
    }
    return PAL_OK;
}

PaletteResult palette_read_file(const std::string &native_path, size_t kind_size, RGB *pal)
{
    std::vector<uint8_t> bytes;
    // The read stops at kind_size, so a longer file is judged by its leading bytes alone; a
    // shorter one is refused by the decoder.
    if (file_read_bytes(native_path, kind_size, false, bytes) != FILE_READ_OK)
        return PAL_CANNOT_OPEN;
    if (kind_size == PAL_RAW_SIZE)
        return palette_decode_raw(bytes.data(), bytes.size(), pal);
    if (kind_size == PAL_FILE_SIZE)
        return palette_decode_file(bytes.data(), bytes.size(), pal);
    return PAL_CANNOT_OPEN;
}

std::vector<uint8_t> palette_encode(const RGB *pal)
{
    std::vector<uint8_t> out(PAL_FILE_SIZE);
    std::memcpy(out.data(), PAL_SIGNATURE, PAL_SIG_SIZE);
    for (int i = 0; i < 256; i++) {
        out[PAL_RED_OFFSET + i] = pal[i].r;
        out[PAL_GREEN_OFFSET + i] = pal[i].g;
        out[PAL_BLUE_OFFSET + i] = pal[i].b;
    }
    return out;
}

int palette_write_file(const std::string &native_path, const RGB *pal)
{
    return file_replace(native_path, palette_encode(pal));
}

PaletteResult palette_read_any_file(const std::string &native_path, RGB *pal)
{
    std::vector<uint8_t> bytes;
    // The cap is strict here, so a picture cut short is never passed to the decoder.
    FileReadResult r = file_read_bytes(native_path, PCX_MAX_FILE, true, bytes);
    if (r == FILE_READ_TOO_BIG)
        return PAL_BAD_PICTURE;
    if (r != FILE_READ_OK)
        return PAL_CANNOT_OPEN;
    if (bytes.size() == PAL_RAW_SIZE)
        return palette_decode_raw(bytes.data(), bytes.size(), pal);
    // The exact length settles the kind: with a wrong signature this returns PAL_INVALID and the
    // bytes are not tried as a picture.
    if (bytes.size() == PAL_FILE_SIZE)
        return palette_decode_file(bytes.data(), bytes.size(), pal);
    if (bytes.size() < PAL_FILE_SIZE)
        return PAL_NO_KIND;
    PALETTE picture;
    BITMAP *bmp = pcx_decode(bytes.data(), bytes.size(), true, picture, nullptr);
    if (!bmp)
        return PAL_BAD_PICTURE;
    // Only the picture's colours are wanted, so its bitmap is freed at once.
    destroy_bitmap(bmp);
    for (int i = 0; i < 256; i++) {
        pal[i].r = picture[i].r;
        pal[i].g = picture[i].g;
        pal[i].b = picture[i].b;
    }
    return PAL_OK;
}
