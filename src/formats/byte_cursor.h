// A bounded reader over a block of bytes, for the format readers: reads past the
// end give 0 and mark the cursor short, so no reader can run off its buffer.
// Readers still check lengths up front; the cursor is the second fence. And its
// writer (ByteWriter), which fills a block sized beforehand the same way: writes
// past the end are dropped and mark it short. Words are little-endian.
//
// Sections: reading | sizes | writing
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// ---- reading -------------------------------------------------------------------

struct ByteCursor {
    const uint8_t *pos;
    const uint8_t *end;
    bool short_read;
};

inline ByteCursor byte_cursor(const uint8_t *data, size_t size)
{
    return ByteCursor{data, data + size, false};
}

inline size_t cursor_left(const ByteCursor &c)
{
    return static_cast<size_t>(c.end - c.pos);
}

inline uint8_t cursor_get8(ByteCursor &c)
{
    if (c.pos >= c.end) {
        c.short_read = true;
        return 0;
    }
    return *c.pos++;
}

// Little-endian 16-bit word.
inline unsigned cursor_get16le(ByteCursor &c)
{
    unsigned lo = cursor_get8(c);
    return lo | (static_cast<unsigned>(cursor_get8(c)) << 8);
}

inline uint32_t cursor_get32le(ByteCursor &c)
{
    if (cursor_left(c) >= 4) { // the common case in one step (a map part is 1.4 M words)
        const uint8_t *p = c.pos;
        c.pos += 4;
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
    uint32_t lo = cursor_get16le(c);
    return lo | (static_cast<uint32_t>(cursor_get16le(c)) << 16);
}

inline uint64_t cursor_get64le(ByteCursor &c)
{
    uint64_t lo = cursor_get32le(c);
    return lo | (static_cast<uint64_t>(cursor_get32le(c)) << 32);
}

// Copies n bytes; what lies past the end is given as zeros.
inline void cursor_read(ByteCursor &c, void *dest, size_t n)
{
    size_t have = cursor_left(c) < n ? cursor_left(c) : n;
    std::memcpy(dest, c.pos, have);
    std::memset(static_cast<uint8_t *>(dest) + have, 0, n - have);
    c.pos += have;
    if (have < n)
        c.short_read = true;
}

inline void cursor_skip(ByteCursor &c, size_t n)
{
    size_t have = cursor_left(c) < n ? cursor_left(c) : n;
    c.pos += have;
    if (have < n)
        c.short_read = true;
}

// ---- sizes ---------------------------------------------------------------------

// True when a count of bytes a file declares (any 64-bit value) is exactly what
// is left: compared without adding to a pointer or a size, so no declared size
// can wrap round to a small one.
inline bool cursor_holds_exactly(const ByteCursor &c, uint64_t declared)
{
    return declared == static_cast<uint64_t>(cursor_left(c));
}

// ---- writing -------------------------------------------------------------------

struct ByteWriter {
    uint8_t *pos;
    uint8_t *end;
    bool short_write;
};

inline ByteWriter byte_writer(uint8_t *data, size_t size)
{
    return ByteWriter{data, data + size, false};
}

inline void writer_put8(ByteWriter &w, uint8_t v)
{
    if (w.pos >= w.end) {
        w.short_write = true;
        return;
    }
    *w.pos++ = v;
}

inline void writer_put32le(ByteWriter &w, uint32_t v)
{
    if (w.end - w.pos >= 4) {
        w.pos[0] = uint8_t(v);
        w.pos[1] = uint8_t(v >> 8);
        w.pos[2] = uint8_t(v >> 16);
        w.pos[3] = uint8_t(v >> 24);
        w.pos += 4;
        return;
    }
    for (int i = 0; i < 4; i++)
        writer_put8(w, static_cast<uint8_t>(v >> (8 * i)));
}

inline void writer_put64le(ByteWriter &w, uint64_t v)
{
    writer_put32le(w, static_cast<uint32_t>(v));
    writer_put32le(w, static_cast<uint32_t>(v >> 32));
}

// Copies n bytes; what does not fit is dropped.
inline void writer_write(ByteWriter &w, const void *src, size_t n)
{
    size_t room = static_cast<size_t>(w.end - w.pos);
    size_t have = room < n ? room : n;
    if (have)
        std::memcpy(w.pos, src, have);
    w.pos += have;
    if (have < n)
        w.short_write = true;
}
