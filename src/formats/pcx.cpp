// The PCX check and decode from memory (through an Allegro packfile vtable over
// the buffer), and the PCX writer into memory. See pcx.h.
//
// Sections: packfiles over memory | checking and decoding | palettes | writing
#include "formats/pcx.h"

#include <cstring>
#include <vector>

#include "formats/byte_cursor.h"
#include "formats/file_io.h"

// ---- packfiles over memory --------------------------------------------------

namespace
{

unsigned word_at(const uint8_t *data, size_t off)
{
    return data[off] | (data[off + 1] << 8);
}

// Packfile callbacks reading a memory block.
struct MemIn {
    const uint8_t *data;
    size_t size, pos;
};

int in_fclose(void *)
{
    return 0;
}
int in_getc(void *u)
{
    MemIn *m = static_cast<MemIn *>(u);
    return m->pos < m->size ? m->data[m->pos++] : EOF;
}
int in_ungetc(int c, void *u)
{
    MemIn *m = static_cast<MemIn *>(u);
    if (m->pos == 0)
        return EOF;
    m->pos--;
    return c;
}
long in_fread(void *p, long n, void *u)
{
    MemIn *m = static_cast<MemIn *>(u);
    if (n <= 0)
        return 0;
    size_t k =
        m->size - m->pos < static_cast<size_t>(n) ? m->size - m->pos : static_cast<size_t>(n);
    std::memcpy(p, m->data + m->pos, k);
    m->pos += k;
    return static_cast<long>(k);
}
int in_putc(int, void *)
{
    return EOF;
}
long in_fwrite(const void *, long, void *)
{
    return 0;
}
int in_fseek(void *u, int offset)
{
    MemIn *m = static_cast<MemIn *>(u);
    if (offset < 0 || static_cast<size_t>(offset) > m->size - m->pos)
        return -1;
    m->pos += static_cast<size_t>(offset);
    return 0;
}
int in_feof(void *u)
{
    MemIn *m = static_cast<MemIn *>(u);
    return m->pos >= m->size;
}
int in_ferror(void *)
{
    return 0;
}

const PACKFILE_VTABLE mem_in_vtable = {in_fclose, in_getc,  in_ungetc, in_fread, in_putc,
                                       in_fwrite, in_fseek, in_feof,   in_ferror};

// Packfile callbacks appending to a byte vector.
int out_fclose(void *)
{
    return 0;
}
int out_getc(void *)
{
    return EOF;
}
int out_ungetc(int, void *)
{
    return EOF;
}
long out_fread(void *, long, void *)
{
    return 0;
}
int out_putc(int c, void *u)
{
    static_cast<std::vector<uint8_t> *>(u)->push_back(static_cast<uint8_t>(c));
    return c;
}
long out_fwrite(const void *p, long n, void *u)
{
    if (n <= 0)
        return 0;
    const uint8_t *b = static_cast<const uint8_t *>(p);
    static_cast<std::vector<uint8_t> *>(u)->insert(static_cast<std::vector<uint8_t> *>(u)->end(), b,
                                                   b + n);
    return n;
}
int out_fseek(void *, int)
{
    return -1;
}
int out_feof(void *)
{
    return 0;
}
int out_ferror(void *)
{
    return 0;
}

const PACKFILE_VTABLE mem_out_vtable = {out_fclose, out_getc,  out_ungetc, out_fread, out_putc,
                                        out_fwrite, out_fseek, out_feof,   out_ferror};

} // namespace

// ---- checking and decoding --------------------------------------------------

PcxResult pcx_header_size(const uint8_t *data, size_t size, int *width, int *height)
{
    if (size < PCX_HEADER_SIZE)
        return PCX_TOO_SHORT;
    if (data[PCX_OFF_MANUFACTURER] != PCX_MANUFACTURER || data[PCX_OFF_ENCODING] != PCX_RLE)
        return PCX_BAD_HEADER;
    if (data[PCX_OFF_BITS] != 8 || data[PCX_OFF_PLANES] != 1)
        return PCX_NOT_8BIT;
    unsigned xmin = word_at(data, PCX_OFF_XMIN), ymin = word_at(data, PCX_OFF_YMIN);
    unsigned xmax = word_at(data, PCX_OFF_XMAX), ymax = word_at(data, PCX_OFF_YMAX);
    if (xmax < xmin || ymax < ymin)
        return PCX_BAD_SIZE;
    *width = static_cast<int>(xmax - xmin + 1);
    *height = static_cast<int>(ymax - ymin + 1);
    return PCX_OK;
}

PcxResult pcx_check(const uint8_t *data, size_t size, bool need_palette, PcxInfo *info)
{
    int w = 0, h = 0;
    PcxResult header = pcx_header_size(data, size, &w, &h);
    if (header != PCX_OK)
        return header;
    unsigned width = static_cast<unsigned>(w), height = static_cast<unsigned>(h);
    if (width > PCX_MAX_DIM || height > PCX_MAX_DIM)
        return PCX_BAD_SIZE;
    unsigned bpl = word_at(data, PCX_OFF_BYTES_PER_LINE);
    if (bpl < width || bpl > width + PCX_MAX_LINE_PAD)
        return PCX_BAD_LINE;

    // Walk the runs exactly as Allegro's decoder takes them: each line reads runs
    // until it has bytes_per_line bytes; a run's excess past the line is dropped.
    ByteCursor c = byte_cursor(data + PCX_HEADER_SIZE, size - PCX_HEADER_SIZE);
    for (unsigned y = 0; y < height; y++) {
        unsigned x = 0;
        while (x < bpl) {
            uint8_t b = cursor_get8(c);
            if ((b & 0xC0) == 0xC0) {
                x += b & 0x3F;
                cursor_get8(c);
            } else {
                x++;
            }
            if (c.short_read)
                return PCX_TRUNCATED;
        }
    }
    // The palette is the file's last 769 bytes (the marker, then 768) when they
    // lie at or after the end of the image data; padding may come between. A file
    // with bytes after a palette that directly follows the image is taken too.
    size_t end = size - cursor_left(c);
    const size_t block = 1 + PCX_PALETTE_BYTES;
    size_t palette_at = 0;
    bool has_palette = false;
    if (size >= block && size - block >= end && data[size - block] == PCX_PALETTE_MARKER) {
        palette_at = size - block;
        has_palette = true;
    } else if (cursor_left(c) >= block && data[end] == PCX_PALETTE_MARKER) {
        palette_at = end;
        has_palette = true;
    }
    if (need_palette && !has_palette)
        return PCX_NO_PALETTE;
    if (info)
        *info = PcxInfo{static_cast<int>(width),
                        static_cast<int>(height),
                        static_cast<int>(bpl),
                        end,
                        has_palette,
                        palette_at};
    return PCX_OK;
}

BITMAP *pcx_decode(const uint8_t *data, size_t size, bool need_palette, RGB *pal_out,
                   PcxResult *why)
{
    PcxInfo info;
    PcxResult r = pcx_check(data, size, need_palette, &info);
    if (r != PCX_OK) {
        if (why)
            *why = r;
        return nullptr;
    }

    MemIn in{data, size, 0};
    PALETTE pal;
    std::memset(pal, 0, sizeof pal);
    int old_conv = get_color_conversion();
    set_color_conversion(COLORCONV_NONE);
    BITMAP *bmp = nullptr;
    if (PACKFILE *pf = pack_fopen_vtable(&mem_in_vtable, &in)) {
        bmp = load_pcx_pf(pf, pal);
        pack_fclose(pf);
    }
    set_color_conversion(old_conv);

    if (bmp && (bitmap_color_depth(bmp) != 8 || bmp->w != info.width || bmp->h != info.height)) {
        destroy_bitmap(bmp);
        bmp = nullptr;
    }
    if (!bmp) {
        if (why)
            *why = PCX_DECODE_FAILED;
        return nullptr;
    }
    // Allegro takes the first marker byte after the image data, which padding can
    // hold: the palette comes from where the check found it, on the 0..63 scale
    // as Allegro gives it (each byte / 4). Without one, all entries are black.
    if (pal_out) {
        std::memset(pal, 0, sizeof pal);
        if (info.has_palette) {
            const uint8_t *p = data + info.palette_at + 1;
            for (int i = 0; i < 256; i++) {
                pal[i].r = p[3 * i] / 4;
                pal[i].g = p[3 * i + 1] / 4;
                pal[i].b = p[3 * i + 2] / 4;
            }
        }
        std::memcpy(pal_out, pal, sizeof pal);
    }
    if (why)
        *why = PCX_OK;
    return bmp;
}

BITMAP *pcx_load_checked(const std::string &native_path, RGB *pal_out, PcxResult *why)
{
    std::vector<uint8_t> bytes;
    if (file_read_bytes(native_path, PCX_MAX_FILE, true, bytes) != FILE_READ_OK) {
        if (why)
            *why = PCX_CANNOT_OPEN;
        return nullptr;
    }
    return pcx_decode(bytes.data(), bytes.size(), false, pal_out, why);
}

// ---- palettes ---------------------------------------------------------------

PcxResult pcx_load_palette_checked(const std::string &native_path, RGB *pal_out)
{
    std::vector<uint8_t> bytes;
    if (file_read_bytes(native_path, PCX_MAX_FILE, true, bytes) != FILE_READ_OK)
        return PCX_CANNOT_OPEN;
    PcxResult why;
    BITMAP *bmp = pcx_decode(bytes.data(), bytes.size(), true, pal_out, &why);
    if (bmp)
        destroy_bitmap(bmp);
    return why;
}

void pcx_mask_palette(const RGB *in, RGB *out)
{
    for (int i = 0; i < 256; i++) {
        out[i].r = in[i].r & 63;
        out[i].g = in[i].g & 63;
        out[i].b = in[i].b & 63;
        out[i].filler = in[i].filler;
    }
}

// ---- writing ----------------------------------------------------------------

int pcx_save(const std::string &native_path, BITMAP *bmp, const RGB *pal)
{
    if (!bmp || bitmap_color_depth(bmp) != 8)
        return -1;
    PALETTE masked;
    pcx_mask_palette(pal, masked);

    // A PCX line holds an even count of bytes. Allegro writes the width as it
    // is, so an odd-wide picture is written from a copy one column wider (the
    // pad column 0) and the header's xmax then names the real width again.
    const int w = bmp->w;
    BITMAP *even = nullptr;
    if (w % 2 != 0) {
        even = create_bitmap_ex(8, w + 1, bmp->h);
        if (!even)
            return -1;
        clear_to_color(even, 0);
        blit(bmp, even, 0, 0, 0, 0, w, bmp->h);
    }
    std::vector<uint8_t> bytes;
    int r = -1;
    if (PACKFILE *pf = pack_fopen_vtable(&mem_out_vtable, &bytes)) {
        r = save_pcx_pf(pf, even ? even : bmp, masked);
        pack_fclose(pf);
    }
    if (even)
        destroy_bitmap(even);
    if (r != 0 || bytes.size() < PCX_HEADER_SIZE)
        return -1;
    if (even) {
        bytes[PCX_OFF_XMAX] = static_cast<uint8_t>((w - 1) & 0xff);
        bytes[PCX_OFF_XMAX + 1] = static_cast<uint8_t>((w - 1) >> 8);
    }
    return file_replace(native_path, bytes);
}
