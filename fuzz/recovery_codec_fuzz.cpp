// Fuzz target: the recovery copy's readers (formats/recovery_codec), which every
// start-up runs on what the last editor left: the state file's text and the
// three part files. The first byte picks the reader (low two bits: state file,
// map, tile set, palette part); with its top bit set the input is sealed first
// (its check sum, and a part's payload size, made right), so the fuzzer reaches
// the checks behind the sum. What a reader takes is in range and comes out of
// the writer the same (a map part: written again, it reads back; its records
// need not be the shortest). A map part holds only the cells that differ from a
// cleared one, so small inputs reach its records; the older form of every cell
// whole (6.9 MB) is past the inputs tried here.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "formats/recovery_codec.h"

namespace
{

void put64(uint8_t *p, uint64_t v)
{
    for (int i = 0; i < 8; i++)
        p[i] = uint8_t(v >> (8 * i));
}

void state_file(std::string text, bool seal)
{
    if (seal) {
        size_t end_at = text.rfind("end ");
        if (end_at != std::string::npos)
            text.resize(end_at);
        if (!text.empty() && text.back() != '\n')
            text += '\n';
        char sum[32];
        std::snprintf(sum, sizeof sum, "end %016llx\n",
                      static_cast<unsigned long long>(recovery_hash(
                          reinterpret_cast<const uint8_t *>(text.data()), text.size())));
        text += sum;
    }
    RecoveryManifest m;
    if (!recovery_decode_manifest(text, m))
        return;
    for (int p = 0; p < RECOVERY_PARTS; p++)
        if (m.part_file[p].empty() || m.part_file[p].find('/') != std::string::npos ||
            m.part_file[p][0] == '.')
            abort(); // a part file is a plain name in the copy's folder
    const RecoveryInfo &i = m.info;
    if (i.drive < 1 || i.drive > 26 || i.curtile < 1 || i.curtile > MAX_TILES || i.curdepth < 0 ||
        i.curdepth >= NUM_PLANES || i.curmap_x < 1 || i.curmap_x > MAP_MAX || i.curmap_y < 1 ||
        i.curmap_y > MAP_MAX || i.xchosen < 0 || i.xchosen >= MAP_MAX || i.ychosen < 0 ||
        i.ychosen >= MAP_MAX)
        abort();
    std::string again = recovery_encode_manifest(m);
    RecoveryManifest m2;
    if (!recovery_decode_manifest(again, m2) || recovery_encode_manifest(m2) != again)
        abort();
}

void part(int kind, std::vector<uint8_t> bytes, bool seal)
{
    const size_t head = RECOVERY_PART_HEADER, tail = RECOVERY_PART_TRAILER;
    if (seal && bytes.size() >= head + tail) {
        put64(bytes.data() + 16, bytes.size() - head - tail);
        put64(bytes.data() + bytes.size() - tail, recovery_hash(bytes.data(), bytes.size() - tail));
    }
    uint64_t hash = 0;
    if (kind == RECOVERY_MAP) {
        MapData m, again;
        if (!recovery_decode_map(bytes, m))
            return;
        if (m.width < MAP_MIN || m.width > MAP_MAX || m.height < MAP_MIN || m.height > MAP_MAX ||
            m.cells.size() != size_t(MAP_MAX) * MAP_MAX)
            abort();
        std::vector<uint8_t> written = recovery_encode_map(m, &hash);
        if (!recovery_decode_map(written, again) || again.width != m.width ||
            again.height != m.height)
            abort();
        bytes = written; // for the content hash below
    } else if (kind == RECOVERY_TILES) {
        TileSetData t;
        if (!recovery_decode_tiles(bytes, t))
            return;
        if (t.count < 1 || t.count > MAX_TILES || t.width < TILE_MIN || t.width > TILE_MAX ||
            t.height < TILE_MIN || t.height > TILE_MAX ||
            t.pixels.size() != size_t(t.count) * t.width * t.height ||
            recovery_encode_tiles(t, &hash) != bytes)
            abort();
    } else {
        PALETTE pal;
        if (!recovery_decode_palette(bytes, pal))
            return;
        if (recovery_encode_palette(pal, &hash) != bytes)
            abort();
    }
    if (hash != 0 && hash != recovery_hash(bytes.data() + head, bytes.size() - head - tail))
        abort(); // the content hash is the payload's
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const int reader = data[0] & 3;
    const bool seal = data[0] & 0x80;
    if (reader == 0)
        state_file(std::string(reinterpret_cast<const char *>(data + 1), size - 1), seal);
    else
        part(reader == 1   ? RECOVERY_MAP
             : reader == 2 ? RECOVERY_TILES
                           : RECOVERY_PALETTE,
             std::vector<uint8_t>(data + 1, data + size), seal);
    return 0;
}
