// The recovery copy's files and folder (see recovery_files.h). Called by the
// editor's recovery writer and start-up (app/recovery.cpp) and by the tests.
//
// Sections: the folder and its lock | writing
#include "model/recovery_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "formats/file_io.h"
#include "formats/state_dir.h"

// The codec's sizes and names (formats/recovery_codec.h) as this file uses them.
namespace
{
const size_t PART_MAX = RECOVERY_PART_MAX;
const size_t MANIFEST_MAX = RECOVERY_MANIFEST_MAX;
const auto &PART_KEY = RECOVERY_PART_KEY;
enum { PART_HEADER = RECOVERY_PART_HEADER, PART_TRAILER = RECOVERY_PART_TRAILER };
} // namespace

// ---- the folder and its lock --------------------------------------------------

namespace
{

const int SLOTS_MAX = 16;
const char STATE_NAME[] = "state";
const char LOCK_NAME[] = "lock";

std::string slot_dir(const std::string &root, int n)
{
    return n == 1 ? root : root + "/editor-" + std::to_string(n);
}

bool is_dir(const std::string &path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The lock file opened and locked, or -1 (held by another, or not possible). The
// folder and the file pass the state folder's checks (state_dir.h).
int take_lock(const std::string &dir)
{
    if (!state_make_dirs(dir))
        return -1;
    state_tighten_files(dir); // a copy left by an older editor may be looser
    int fd = state_open_file(dir + "/" + LOCK_NAME, O_RDWR | O_CREAT);
    if (fd < 0)
        return -1;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool read_manifest(const std::string &dir, RecoveryManifest &m)
{
    std::vector<uint8_t> bytes;
    if (file_read_bytes(dir + "/" + STATE_NAME, MANIFEST_MAX, true, bytes) != FILE_READ_OK)
        return false;
    return recovery_decode_manifest(std::string(bytes.begin(), bytes.end()), m);
}

bool exists(const std::string &path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// A name the copy itself writes: its part files and the safe replace's temporaries.
bool copy_file_name(const std::string &n)
{
    if (n.compare(0, 15, ".gridloom-save-") == 0)
        return true;
    for (const char *k : PART_KEY) {
        size_t len = std::strlen(k);
        if (n.size() > len + 5 && n.compare(0, len, k) == 0 && n[len] == '-' &&
            n.compare(n.size() - 4, 4, ".rec") == 0)
            return true;
    }
    return false;
}

} // namespace

std::string recovery_root()
{
    std::string home = state_dir();
    if (home.empty()) {
        errno = ENOENT;
        return "";
    }
    if (!state_make_dirs(home + "/recovery"))
        return "";
    return home + "/recovery";
}

bool recovery_has_parts(const std::string &dir)
{
    for (const std::string &n : state_list(dir))
        if (copy_file_name(n) && n[0] != '.')
            return true;
    return false;
}

bool recovery_claim(const std::string &root, RecoverySlot &out)
{
    if (root.empty())
        return false;
    int first_free = -1;
    std::string first_dir;
    for (int n = 1; n <= SLOTS_MAX; n++) {
        std::string dir = slot_dir(root, n);
        if (!is_dir(dir)) {
            if (first_free >= 0)
                break;
            if (!state_make_dirs(dir))
                return false;
        }
        int fd = take_lock(dir);
        if (fd < 0)
            continue;
        RecoveryManifest m;
        if (read_manifest(dir, m) ? m.any_unsaved()
                                  : exists(dir + "/" + STATE_NAME) || recovery_has_parts(dir)) {
            // Unsaved work (or a copy to be judged): this folder is taken.
            if (first_free >= 0)
                close(first_free);
            out = RecoverySlot{dir, fd};
            return true;
        }
        if (first_free < 0) {
            first_free = fd;
            first_dir = dir;
        } else {
            close(fd);
        }
    }
    if (first_free < 0)
        return false;
    out = RecoverySlot{first_dir, first_free};
    return true;
}

void recovery_release(RecoverySlot &slot)
{
    if (slot.lock_fd >= 0)
        close(slot.lock_fd);
    slot.lock_fd = -1;
}

bool recovery_held(const std::string &dir)
{
    int fd = open((dir + "/" + LOCK_NAME).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool held = flock(fd, LOCK_EX | LOCK_NB) != 0;
    close(fd);
    return held;
}

RecoveryRead recovery_read(const std::string &dir, RecoveryState &state, RecoveryManifest &m)
{
    // Part files no state file names are a copy cut short: damaged, not nothing.
    if (!exists(dir + "/" + STATE_NAME))
        return recovery_has_parts(dir) ? RECOVERY_DAMAGED : RECOVERY_NONE;
    if (!read_manifest(dir, m))
        return RECOVERY_DAMAGED;
    std::vector<uint8_t> bytes;
    for (int p = 0; p < RECOVERY_PARTS; p++) {
        if (file_read_bytes(dir + "/" + m.part_file[p], PART_MAX, true, bytes) != FILE_READ_OK ||
            bytes.size() != m.part_size[p])
            return RECOVERY_DAMAGED;
        bool ok = p == RECOVERY_MAP     ? recovery_decode_map(bytes, state.map)
                  : p == RECOVERY_TILES ? recovery_decode_tiles(bytes, state.tiles)
                                        : recovery_decode_palette(bytes, state.pal);
        if (!ok || recovery_hash(bytes.data() + PART_HEADER,
                                 bytes.size() - PART_HEADER - PART_TRAILER) != m.part_hash[p])
            return RECOVERY_DAMAGED;
    }
    state.info = m.info;
    return RECOVERY_FOUND;
}

void recovery_tidy(const std::string &dir, const RecoveryManifest *m)
{
    for (const std::string &n : state_list(dir)) {
        if (!copy_file_name(n))
            continue;
        bool named = false;
        for (int p = 0; m && p < RECOVERY_PARTS; p++)
            named |= n == m->part_file[p];
        if (!named)
            unlink((dir + "/" + n).c_str());
    }
}

std::string recovery_move_aside(const std::string &dir, const std::string &root, const char *where,
                                int keep, bool everything)
{
    std::vector<std::string> names;
    RecoveryManifest m;
    bool have = read_manifest(dir, m);
    if (exists(dir + "/" + STATE_NAME))
        names.push_back(STATE_NAME);
    for (const std::string &n : state_list(dir)) {
        bool named = false;
        for (int p = 0; have && p < RECOVERY_PARTS; p++)
            named |= n == m.part_file[p];
        if (named || (everything && copy_file_name(n) && n[0] != '.'))
            names.push_back(n);
    }
    if (names.empty())
        return "";
    std::string base = root + "/" + where;
    if (!state_make_dirs(base))
        return "";
    std::string stamp = state_date_time(), target;
    for (int serial = 1; serial < 1000; serial++) {
        char num[16];
        std::snprintf(num, sizeof num, "-%03d", serial);
        std::string t = base + "/" + stamp + num;
        if (mkdir(t.c_str(), 0700) == 0) {
            target = t;
            break;
        }
        if (errno != EEXIST)
            return "";
    }
    if (target.empty())
        return "";
    // The state file goes first: from then on the folder holds no copy.
    for (const std::string &n : names)
        rename((dir + "/" + n).c_str(), (target + "/" + n).c_str());
    recovery_tidy(dir, nullptr);
    std::vector<std::string> kept = state_list(base);
    for (size_t i = 0; i + size_t(keep) < kept.size(); i++)
        state_remove_tree(base + "/" + kept[i]);
    return target;
}

// ---- writing ------------------------------------------------------------------

int recovery_write(const std::string &dir, const RecoveryParts &parts, RecoveryManifest &m)
{
    RecoveryManifest next = m;
    std::vector<std::string> written, dropped;
    for (int p = 0; p < RECOVERY_PARTS; p++) {
        if (parts.bytes[p].empty()) {
            if (m.part_file[p].empty())
                return -1; // no part to keep: the copy would not be whole
            continue;
        }
        if (!m.part_file[p].empty() && m.part_hash[p] == parts.hash[p] &&
            m.part_size[p] == parts.bytes[p].size())
            continue;
        next.generation++;
        std::string name =
            std::string(PART_KEY[p]) + "-" + std::to_string(next.generation) + ".rec";
        if (file_replace_own(dir + "/" + name, parts.bytes[p].data(), parts.bytes[p].size()) != 0) {
            int err = errno; // the failure's reason, for the person
            for (const std::string &n : written)
                unlink((dir + "/" + n).c_str());
            errno = err;
            return -1;
        }
        written.push_back(name);
        if (!m.part_file[p].empty())
            dropped.push_back(m.part_file[p]);
        next.part_file[p] = name;
        next.part_size[p] = parts.bytes[p].size();
        next.part_hash[p] = parts.hash[p];
    }
    for (int p = 0; p < RECOVERY_PARTS; p++)
        next.unsaved[p] = next.part_hash[p] != next.saved_hash[p];
    std::string text = recovery_encode_manifest(next);
    if (written.empty() && text == recovery_encode_manifest(m) && exists(dir + "/" + STATE_NAME)) {
        m = next;
        return 0;
    }
    if (file_replace_own(dir + "/" + STATE_NAME, reinterpret_cast<const uint8_t *>(text.data()),
                         text.size()) != 0) {
        int err = errno;
        for (const std::string &n : written)
            unlink((dir + "/" + n).c_str());
        errno = err;
        return -1;
    }
    for (const std::string &n : dropped)
        unlink((dir + "/" + n).c_str());
    m = next;
    return 0;
}
