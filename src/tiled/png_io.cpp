// PNG encoding and decoding in memory with libpng. See png_io.h.
//
// libpng reports errors by longjmp. The functions that call setjmp (run_encode,
// run_decode) hold no object with a destructor and change no local variable
// after it: everything they fill lives in a plain job struct of their caller,
// reached through a pointer, and their buffers are malloc'd and freed by the
// caller, whichever way the job ended.
#include "tiled/png_io.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <png.h>

namespace
{

// A read position in the caller's bytes, which are borrowed and not copied. pos moves on only
// after read_bytes has checked the length, so it stays at or below size and size - pos cannot
// wrap.
struct ReadCursor {
    const uint8_t *data;
    size_t size, pos;
};

// Where the two libpng handlers leave their findings. The job structs that hold it come from
// calloc, so message starts empty; decode takes a message still empty after a failure to mean that
// memory ran out.
struct ErrorSink {
    char message[200];
    bool too_large; // libpng warned of a side above the limit before failing
};

// libpng does not allow an error handler to return. The text is cut to fit the sink, then control
// jumps to the setjmp in run_encode or run_decode, which returns false to its caller.
void on_error(png_structp png, png_const_charp msg)
{
    ErrorSink *sink = static_cast<ErrorSink *>(png_get_error_ptr(png));
    std::snprintf(sink->message, sizeof sink->message, "%s", msg);
    png_longjmp(png, 1);
}

// Warnings do not stop the job. The one about a user limit is remembered because the error that
// follows it does not name the limit; decode uses the flag to give a clearer reason.
void on_warning(png_structp png, png_const_charp msg)
{
    if (std::strstr(msg, "exceeds user limit"))
        static_cast<ErrorSink *>(png_get_error_ptr(png))->too_large = true;
}

// The length is compared by subtraction, as pos + n could wrap for a huge n. With size 100 and pos
// 90 a request for 11 bytes ends the job; nothing is copied in part.
void read_bytes(png_structp png, png_bytep out, png_size_t n)
{
    ReadCursor *c = static_cast<ReadCursor *>(png_get_io_ptr(png));
    if (c->size - c->pos < n)
        png_error(png, "the file ends early");
    std::memcpy(out, c->data + c->pos, n);
    c->pos += n;
}

// No exception may cross libpng's C frames: a failed append becomes a libpng
// error once the handler is left.
void write_bytes(png_structp png, png_bytep in, png_size_t n)
{
    bool failed = false;
    try {
        auto *v = static_cast<std::vector<uint8_t> *>(png_get_io_ptr(png));
        v->insert(v->end(), in, in + n);
    } catch (...) {
        failed = true;
    }
    if (failed)
        png_error(png, "out of memory");
}

// The bytes go to a vector, so there is nothing to flush. Passing null instead would make libpng
// call its own flush, which takes the io pointer for a FILE.
void flush_bytes(png_structp) {}

// ---- Encoding ------------------------------------------------------------------

struct EncodeJob {
    ErrorSink sink;
    png_structp png;
    png_infop info;
    std::vector<uint8_t> *out;
    int width, height, colour_type, bit_depth;
    bool interlaced;
    png_color plte[256];
    int plte_size;
    png_byte trns[256];
    int trns_size;
    png_color_16 trns_key;
    bool has_trns_key;
    // Rows from a callback (into line) or from packed pixels.
    const std::function<void(int, uint8_t *)> *row;
    uint8_t *line;
    const uint8_t *pixels;
    size_t row_bytes;
};

// Works in the order libpng demands: header, palette and transparency are set first, because
// png_write_info puts them into the stream, then come the rows, then the end. A libpng error in
// between comes back to the setjmp and gives false.
bool run_encode(EncodeJob *j)
{
    if (setjmp(png_jmpbuf(j->png)))
        return false;
    png_set_write_fn(j->png, j->out, write_bytes, flush_bytes);
    // zlib level 3: files within a few per cent of the default level 6 in about
    // two thirds of the time (a full render is tens of megapixels).
    png_set_compression_level(j->png, 3);
    png_set_IHDR(j->png, j->info, png_uint_32(j->width), png_uint_32(j->height), j->bit_depth,
                 j->colour_type, j->interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (j->plte_size > 0)
        png_set_PLTE(j->png, j->info, j->plte, j->plte_size);
    if (j->trns_size > 0 || j->has_trns_key)
        png_set_tRNS(j->png, j->info, j->trns, j->trns_size,
                     j->has_trns_key ? &j->trns_key : nullptr);
    png_write_info(j->png, j->info);
    // Adam7 takes seven passes; the full set of rows is handed over in each one and libpng picks
    // out the pixels that belong to it. Without interlacing a single pass does.
    int passes = j->interlaced ? png_set_interlace_handling(j->png) : 1;
    for (int pass = 0; pass < passes; pass++)
        for (int y = 0; y < j->height; y++) {
            if (j->row) {
                (*j->row)(y, j->line);
                png_write_row(j->png, j->line);
            } else {
                png_write_row(j->png, j->pixels + j->row_bytes * size_t(y));
            }
        }
    png_write_end(j->png, j->info);
    return true;
}

// Runs a job whose picture fields are filled; creates and frees libpng's structs.
bool encode(EncodeJob &j, std::vector<uint8_t> &out)
{
    // write_bytes appends, so bytes left from an earlier use would end up ahead of the PNG
    // signature.
    out.clear();
    j.out = &out;
    j.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &j.sink, on_error, on_warning);
    if (!j.png)
        return false;
    j.info = png_create_info_struct(j.png);
    bool ok = j.info && run_encode(&j);
    png_destroy_write_struct(&j.png, j.info ? &j.info : nullptr);
    if (!ok)
        out.clear();
    return ok;
}

// ---- Decoding ------------------------------------------------------------------

// The ancillary chunks libpng knows but a tile sheet does not need: skipped
// unread into memory (a text chunk may claim any length).
const png_byte SKIPPED_CHUNKS[] = "bKGD\0cHRM\0eXIf\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0pHYs\0"
                                  "sBIT\0sCAL\0sPLT\0sRGB\0tEXt\0tIME\0zTXt";

// decode allocates this with calloc, so buffer and rows are null until run_decode fills them and
// can be freed after a failure at any step.
struct DecodeJob {
    ErrorSink sink;
    ReadCursor cursor;
    bool header_only;
    png_structp png;
    png_infop info;
    int width, height;
    bool indexed, too_many_pixels, has_alpha;
    int palette_size;
    Rgb8 palette[256];
    uint8_t palette_alpha[256];
    size_t row_bytes;
    uint8_t *buffer; // malloc'd here, freed by the caller
    png_bytep *rows; // the same
    char why[120];   // the index check's message
};

bool run_decode(DecodeJob *j)
{
    if (setjmp(png_jmpbuf(j->png)))
        return false;
    png_structp png = j->png;
    png_infop info = j->info;
    png_set_read_fn(png, &j->cursor, read_bytes);
    // Set before png_read_info, so an oversized header fails while it is being read. The limit is
    // for one side; the total is checked further down.
    png_set_user_limits(png, PNG_MAX_SIDE, PNG_MAX_SIDE);
    // No chunk can be larger than the file; the few kept are small.
    png_set_chunk_malloc_max(png, j->cursor.size < (1u << 16) ? (1u << 16) : j->cursor.size);
    png_set_chunk_cache_max(png, 16);
    png_set_benign_errors(png, 0); // a damaged chunk is an error, not a warning
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    // A name is four letters and a zero byte, so the 85 bytes give 17 chunks; the zero after the
    // last one is the literal's own end. A name added without its separating zero would make the
    // count wrong.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, SKIPPED_CHUNKS,
                                int(sizeof SKIPPED_CHUNKS / 5));
    png_read_info(png, info);
    j->width = int(png_get_image_width(png, info));
    j->height = int(png_get_image_height(png, info));
    int colour = png_get_color_type(png, info);
    int depth = png_get_bit_depth(png, info);
    j->indexed = colour == PNG_COLOR_TYPE_PALETTE;
    // Both sides can pass their limit and the product still be too much: 16384 x 16384 is
    // 268,435,456 pixels against 33,554,432. This return raises no libpng error, so the flag
    // carries the reason.
    if (size_t(j->width) * size_t(j->height) > PNG_MAX_PIXELS) {
        j->too_many_pixels = true;
        return false;
    }
    if (j->header_only)
        return true;

    bool trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    // Two output layouts follow: an indexed picture keeps one index a byte, and the other kinds
    // are brought to four bytes a pixel, whatever their depth and colour type.
    if (j->indexed) {
        png_colorp pal = nullptr;
        int n = 0;
        if (png_get_PLTE(png, info, &pal, &n) && pal) {
            j->palette_size = n < 256 ? n : 256;
            for (int i = 0; i < j->palette_size; i++)
                j->palette[i] = Rgb8{pal[i].red, pal[i].green, pal[i].blue};
        }
        // tRNS may list fewer entries than the palette has; the rest keep the 255 that decode
        // filled in.
        png_bytep alpha = nullptr;
        int num_alpha = 0;
        if (trns && png_get_tRNS(png, info, &alpha, &num_alpha, nullptr) && alpha)
            for (int i = 0; i < num_alpha && i < 256; i++)
                j->palette_alpha[i] = alpha[i];
        if (depth < 8)
            png_set_packing(png);
    } else {
        if (depth == 16)
            png_set_strip_16(png);
        if (colour == PNG_COLOR_TYPE_GRAY && depth < 8)
            png_set_expand_gray_1_2_4_to_8(png);
        if (trns)
            png_set_tRNS_to_alpha(png);
        if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA)
            png_set_gray_to_rgb(png);
        j->has_alpha = (colour & PNG_COLOR_MASK_ALPHA) || trns;
        // Opaque pictures get a filler byte in the place of alpha, so that decode can step by four
        // bytes for both kinds. has_alpha stays false, and decode then leaves the alpha vector
        // empty.
        if (!j->has_alpha)
            png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    j->row_bytes = png_get_rowbytes(png, info);
    // The copy loops here and in decode index the buffer by width, so a row of another length must
    // not get past this point.
    size_t want = j->indexed ? size_t(j->width) : size_t(j->width) * 4;
    if (j->row_bytes != want)
        png_error(png, "unexpected row layout");

    j->buffer = static_cast<uint8_t *>(std::malloc(j->row_bytes * size_t(j->height) + 1));
    j->rows = static_cast<png_bytep *>(std::malloc(sizeof(png_bytep) * size_t(j->height) + 1));
    if (!j->buffer || !j->rows)
        png_error(png, "out of memory");
    for (int y = 0; y < j->height; y++)
        j->rows[y] = j->buffer + j->row_bytes * size_t(y);
    png_read_image(png, j->rows);
    // Later code looks indices up in the palette without a check of its own. With 16 entries,
    // index 16 is the first one refused.
    if (j->indexed) {
        size_t n = size_t(j->width) * size_t(j->height);
        for (size_t i = 0; i < n; i++)
            if (j->buffer[i] >= j->palette_size) {
                std::snprintf(j->why, sizeof j->why,
                              "a pixel uses palette entry %d; the palette has %d entries",
                              j->buffer[i], j->palette_size);
                png_error(png, j->why);
            }
    }
    // Reads on to IEND, so a file cut off after its last row is refused too.
    png_read_end(png, nullptr);
    return true;
}

// The shared body of png_read_header and png_decode. out is assigned only once the whole result
// has been built, so a failure leaves it as it was; the job and its two buffers are freed at the
// end on both ways.
bool decode(const uint8_t *data, size_t size, bool header_only, PngPicture &out, std::string &why)
{
    if (!png_has_signature(data, size)) {
        why = "not a PNG file";
        return false;
    }
    DecodeJob *j = static_cast<DecodeJob *>(std::calloc(1, sizeof(DecodeJob)));
    if (!j) {
        why = "out of memory";
        return false;
    }
    j->cursor = ReadCursor{data, size, 0};
    j->header_only = header_only;
    std::memset(j->palette_alpha, 255, sizeof j->palette_alpha);
    j->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &j->sink, on_error, on_warning);
    if (j->png)
        j->info = png_create_info_struct(j->png);
    bool ok = j->png && j->info && run_decode(j);
    if (j->png)
        png_destroy_read_struct(&j->png, j->info ? &j->info : nullptr, nullptr);

    // The order of these tests matters: too many pixels leaves no message, so a test for an empty
    // message put first would report it as lack of memory.
    if (!ok) {
        if (j->too_many_pixels)
            why = "the picture is too large";
        else if (j->sink.too_large)
            why = "the picture is too large (at most " + std::to_string(PNG_MAX_SIDE) +
                  " pixels a side)";
        else if (!j->sink.message[0])
            why = "out of memory";
        else
            why = std::string("damaged or cut-off PNG data (") + j->sink.message + ")";
    } else {
        try {
            PngPicture pic;
            pic.width = j->width;
            pic.height = j->height;
            pic.indexed = j->indexed;
            if (!header_only) {
                pic.palette_size = j->palette_size;
                std::memcpy(pic.palette, j->palette, sizeof pic.palette);
                std::memcpy(pic.palette_alpha, j->palette_alpha, sizeof pic.palette_alpha);
                size_t n = size_t(j->width) * size_t(j->height);
                if (j->indexed) {
                    pic.pixels.assign(j->buffer, j->buffer + n);
                } else {
                    pic.pixels.resize(n * 3);
                    if (j->has_alpha)
                        pic.alpha.resize(n);
                    for (size_t i = 0; i < n; i++) {
                        std::memcpy(&pic.pixels[i * 3], &j->buffer[i * 4], 3);
                        if (j->has_alpha)
                            pic.alpha[i] = j->buffer[i * 4 + 3];
                    }
                }
            }
            out = std::move(pic);
        } catch (const std::bad_alloc &) {
            why = "out of memory";
            ok = false;
        }
    }
    std::free(j->buffer);
    std::free(j->rows);
    std::free(j);
    return ok;
}

} // namespace

bool png_encode_indexed(int width, int height, const Rgb8 palette[256],
                        const std::function<void(int, uint8_t *)> &row, std::vector<uint8_t> &out,
                        int transparent)
{
    EncodeJob *j = static_cast<EncodeJob *>(std::calloc(1, sizeof(EncodeJob)));
    if (!j)
        return false;
    j->width = width;
    j->height = height;
    j->colour_type = PNG_COLOR_TYPE_PALETTE;
    j->bit_depth = 8;
    for (int i = 0; i < 256; i++)
        j->plte[i] = png_color{palette[i].r, palette[i].g, palette[i].b};
    j->plte_size = 256;
    if (transparent >= 0 && transparent < 256) {
        // tRNS lists the entries up to the last see-through one.
        std::memset(j->trns, 255, sizeof j->trns);
        j->trns[transparent] = 0;
        j->trns_size = transparent + 1;
    }
    j->row = &row;
    j->line = static_cast<uint8_t *>(std::malloc(size_t(width) + 1));
    bool ok = j->line && encode(*j, out);
    std::free(j->line);
    std::free(j);
    return ok;
}

bool png_encode_parts(const PngParts &s, std::vector<uint8_t> &out)
{
    EncodeJob *j = static_cast<EncodeJob *>(std::calloc(1, sizeof(EncodeJob)));
    if (!j)
        return false;
    j->width = s.width;
    j->height = s.height;
    j->colour_type = s.colour_type;
    j->bit_depth = s.bit_depth;
    j->interlaced = s.interlaced;
    j->plte_size = s.palette_size < 256 ? s.palette_size : 256;
    for (int i = 0; i < j->plte_size; i++)
        j->plte[i] = png_color{s.palette[i].r, s.palette[i].g, s.palette[i].b};
    if (s.trns && s.colour_type == PNG_COLOR_TYPE_PALETTE) {
        j->trns_size = s.trns_size < 256 ? s.trns_size : 256;
        std::memcpy(j->trns, s.trns, size_t(j->trns_size));
    } else if (s.trns && s.colour_type == PNG_COLOR_TYPE_GRAY && s.trns_size >= 2) {
        j->has_trns_key = true;
        // PNG stores 16-bit samples high byte first, so the bytes 1 and 2 give the key 258. A key
        // with too few bytes is ignored.
        j->trns_key.gray = png_uint_16(s.trns[0] << 8 | s.trns[1]);
    } else if (s.trns && s.colour_type == PNG_COLOR_TYPE_RGB && s.trns_size >= 6) {
        j->has_trns_key = true;
        j->trns_key.red = png_uint_16(s.trns[0] << 8 | s.trns[1]);
        j->trns_key.green = png_uint_16(s.trns[2] << 8 | s.trns[3]);
        j->trns_key.blue = png_uint_16(s.trns[4] << 8 | s.trns[5]);
    }
    j->pixels = s.pixels;
    j->row_bytes = s.row_bytes;
    bool ok = encode(*j, out);
    std::free(j);
    return ok;
}

bool png_encode_rgb(int width, int height, const uint8_t *rgb, std::vector<uint8_t> &out)
{
    PngParts s;
    s.width = width;
    s.height = height;
    s.colour_type = PNG_COLOR_TYPE_RGB;
    s.pixels = rgb;
    s.row_bytes = size_t(width) * 3;
    return png_encode_parts(s, out);
}

bool png_has_signature(const uint8_t *data, size_t size)
{
    // png_sig_cmp looks at eight bytes, so shorter input is turned away first.
    return size >= 8 && png_sig_cmp(data, 0, 8) == 0;
}

bool png_read_header(const uint8_t *data, size_t size, PngPicture &out, std::string &why)
{
    return decode(data, size, true, out, why);
}

bool png_decode(const uint8_t *data, size_t size, PngPicture &out, std::string &why)
{
    return decode(data, size, false, out, why);
}
