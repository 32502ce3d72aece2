// PNG encoding and decoding in memory with libpng. See png_io.h.
#include "convert/png_io.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <png.h>

namespace
{

// The bytes are borrowed and must outlive the decode. pos never passes size, so size - pos cannot
// wrap round.
struct ReadCursor {
    const uint8_t *data;
    size_t size, pos;
};

// Carries news from the libpng callbacks back to encode or decode, in whose frame it lives. It
// starts zeroed, so the message is a valid empty string until an error is recorded.
struct ErrorSink {
    char message[200];
    bool too_large; // libpng warned of a side above the limit before failing
};

void on_error(png_structp png, png_const_charp msg)
{
    // The text is copied before the jump, as msg may belong to a frame that the jump discards;
    // longer messages are cut to fit. libpng requires an error handler not to return, hence the
    // jump to the setjmp in encode or decode.
    ErrorSink *sink = static_cast<ErrorSink *>(png_get_error_ptr(png));
    std::snprintf(sink->message, sizeof sink->message, "%s", msg);
    png_longjmp(png, 1);
}

void on_warning(png_structp png, png_const_charp msg)
{
    // Matches libpng's own wording. decode uses the flag to tell the user of a size limit instead
    // of damaged data; other warnings are dropped.
    if (std::strstr(msg, "exceeds user limit"))
        static_cast<ErrorSink *>(png_get_error_ptr(png))->too_large = true;
}

void read_bytes(png_structp png, png_bytep out, png_size_t n)
{
    ReadCursor *c = static_cast<ReadCursor *>(png_get_io_ptr(png));
    // Comparing with the bytes left avoids adding n to pos, which could overflow. png_error does
    // not return, so the copy below runs only when all n bytes are there.
    if (c->size - c->pos < n)
        png_error(png, "the file ends early");
    std::memcpy(out, c->data + c->pos, n);
    c->pos += n;
}

void write_bytes(png_structp png, png_bytep in, png_size_t n)
{
    static_cast<std::vector<uint8_t> *>(png_get_io_ptr(png))
        ->insert(static_cast<std::vector<uint8_t> *>(png_get_io_ptr(png))->end(), in, in + n);
}

// Nothing to do: write_bytes has already put the bytes in the vector.
void flush_bytes(png_structp) {}

// Encodes with the given colour type; row(y, out) gives each row's bytes.
bool encode(int width, int height, int colour_type, int row_bytes, const Rgb8 *palette,
            const std::function<void(int, uint8_t *)> &row, std::vector<uint8_t> &out)
{
    // Emptied at the start and again after a libpng error, so a false return leaves no partial PNG
    // behind.
    out.clear();
    ErrorSink sink{};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, on_error, on_warning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Allocated before setjmp, so that a jump out of libpng does not pass over its construction
    // and lose the memory.
    std::vector<uint8_t> line(static_cast<size_t>(row_bytes));
    // Returns 0 when first reached; an error in any later libpng call comes back here with 1.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        out.clear();
        return false;
    }
    png_set_write_fn(png, &out, write_bytes, flush_bytes);
    // zlib level 3: files within a few per cent of the default level 6 in about
    // two thirds of the time (a full render is tens of megapixels).
    png_set_compression_level(png, 3);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, colour_type,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (palette) {
        png_color pal[256];
        for (int i = 0; i < 256; i++)
            pal[i] = png_color{palette[i].r, palette[i].g, palette[i].b};
        png_set_PLTE(png, info, pal, 256);
    }
    png_write_info(png, info);
    for (int y = 0; y < height; y++) {
        // One buffer serves all rows, so the callback must fill every byte: what it skips keeps
        // the previous row's values.
        row(y, line.data());
        png_write_row(png, line.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool decode(const uint8_t *data, size_t size, bool header_only, PngPicture &out, std::string &why)
{
    if (!png_has_signature(data, size)) {
        why = "not a PNG file";
        return false;
    }
    ErrorSink sink{};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &sink, on_error, on_warning);
    if (!png) {
        why = "out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        why = "out of memory";
        return false;
    }
    ReadCursor cursor{data, size, 0};
    // Filled locally and moved to out only on success, so a failed decode leaves the caller's
    // picture as it was.
    PngPicture pic;
    // Everything that owns memory exists before setjmp: a libpng error jumps back
    // over the frames in between without running destructors.
    std::vector<png_bytep> rows;
    std::vector<uint8_t> buffer;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        why = sink.too_large ? "the picture is too large (at most " + std::to_string(PNG_MAX_SIDE) +
                                   " pixels a side)"
                             : std::string("damaged or cut-off PNG data (") + sink.message + ")";
        return false;
    }
    png_set_read_fn(png, &cursor, read_bytes);
    // Must precede png_read_info, where libpng checks the sides against these limits.
    png_set_user_limits(png, PNG_MAX_SIDE, PNG_MAX_SIDE);
    png_read_info(png, info);
    pic.width = int(png_get_image_width(png, info));
    pic.height = int(png_get_image_height(png, info));
    int colour = png_get_color_type(png, info);
    int depth = png_get_bit_depth(png, info);
    // Both sides can pass and the area still fail: 8192 x 4096 is exactly the limit and goes
    // through, 16384 x 16384 is eight times it. The cast keeps the product out of int.
    if (size_t(pic.width) * pic.height > PNG_MAX_PIXELS) {
        png_destroy_read_struct(&png, &info, nullptr);
        why = "the picture is too large";
        return false;
    }
    pic.indexed = colour == PNG_COLOR_TYPE_PALETTE;
    // A header-only result has no pixels and a palette_size of 0, even for an indexed picture.
    if (header_only) {
        png_destroy_read_struct(&png, &info, nullptr);
        out = std::move(pic);
        return true;
    }

    if (pic.indexed) {
        png_colorp pal = nullptr;
        int n = 0;
        if (png_get_PLTE(png, info, &pal, &n) && pal) {
            pic.palette_size = n < 256 ? n : 256;
            for (int i = 0; i < pic.palette_size; i++)
                pic.palette[i] = Rgb8{pal[i].red, pal[i].green, pal[i].blue};
        }
        // Spreads packed indices to one per byte. At 4 bits a row 10 pixels wide would otherwise
        // take 5 bytes, not the 10 expected below.
        if (depth < 8)
            png_set_packing(png);
    } else {
        if (depth == 16)
            png_set_strip_16(png);
        if (colour == PNG_COLOR_TYPE_GRAY && depth < 8)
            png_set_expand_gray_1_2_4_to_8(png);
        if (png_get_valid(png, info, PNG_INFO_tRNS))
            png_set_tRNS_to_alpha(png);
        if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA)
            png_set_gray_to_rgb(png);
        // Pictures with neither an alpha channel nor tRNS get an opaque fourth byte, so all
        // non-indexed kinds arrive as four bytes a pixel.
        if (!(colour & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
            png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    size_t row_bytes = png_get_rowbytes(png, info);
    size_t want = pic.indexed ? size_t(pic.width) : size_t(pic.width) * 4;
    // The loops below trust this layout, so any other row size is sent down the error path before
    // the buffers are sized.
    if (row_bytes != want)
        png_error(png, "unexpected row layout");

    buffer.resize(row_bytes * pic.height);
    rows.resize(size_t(pic.height));
    for (int y = 0; y < pic.height; y++)
        rows[size_t(y)] = buffer.data() + row_bytes * y;
    png_read_image(png, rows.data());
    // Reads on to the end chunk, which is how a file cut off after its pixel data is noticed.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);

    if (pic.indexed) {
        pic.pixels = std::move(buffer);
    } else {
        // RGBA to RGB laid over black.
        size_t n = size_t(pic.width) * pic.height;
        pic.pixels.resize(n * 3);
        for (size_t i = 0; i < n; i++) {
            // Adding 127 rounds to the nearest value: 200 at alpha 128 gives (25600 + 127) / 255 =
            // 100. Alpha 255 returns the colour unchanged and alpha 0 gives 0.
            unsigned a = buffer[i * 4 + 3];
            for (int k = 0; k < 3; k++)
                pic.pixels[i * 3 + k] = uint8_t((buffer[i * 4 + k] * a + 127) / 255);
        }
    }
    out = std::move(pic);
    return true;
}

} // namespace

bool png_encode_indexed(int width, int height, const Rgb8 palette[256],
                        const std::function<void(int, uint8_t *)> &row, std::vector<uint8_t> &out)
{
    return encode(width, height, PNG_COLOR_TYPE_PALETTE, width, palette, row, out);
}

bool png_encode_rgb(int width, int height, const uint8_t *rgb, std::vector<uint8_t> &out)
{
    // Widened first, so that stride * y is computed in size_t for large pictures.
    size_t stride = size_t(width) * 3;
    return encode(
        width, height, PNG_COLOR_TYPE_RGB, width * 3, nullptr,
        [&](int y, uint8_t *line) { std::memcpy(line, rgb + stride * y, stride); }, out);
}

bool png_has_signature(const uint8_t *data, size_t size)
{
    // The size test comes first because png_sig_cmp reads all eight bytes.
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
