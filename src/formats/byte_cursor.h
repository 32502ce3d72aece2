// A bounded reader over a block of bytes, for the format readers: reads past the
// end give 0 and mark the cursor short, so no reader can run off its buffer.
// Readers still check lengths up front; the cursor is the second fence.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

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
