// The recovery copy, the editor's side (see recovery.h): the start-up question,
// the tick that decides when a copy is due, the writer thread, the clean quit.
//
// Sections: state | the writer thread | the tick | start and quit
#include "app/recovery.h"

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <malloc.h>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "formats/state_dir.h"
#include "formats/state_health.h"
#include "model/changes.h"
#include "model/recovery_files.h"
#include "model/snapshot.h"
#include "model/state.h"
#include "platform/dos.h"
#include "platform/platform.h"
#include "ui/func.h"

// ---- state --------------------------------------------------------------------

namespace
{

const int PREVIOUS_KEEP = 5;
const int RETRY_MS = 50; // the writer was still busy when a copy was due
const int PART_BIT[RECOVERY_PARTS] = {PART_MAP, PART_TILES, PART_PALETTE};

RecoverySlot slot;
std::string root;
bool active = false;

// The tick's view of the work (main thread only).
long long (*clock_fn)() = nullptr;
bool pending = false;
long long pending_since = 0, last_activity = 0;
unsigned long seen_serial[RECOVERY_PARTS], seen_saves[RECOVERY_PARTS];
int saved_due = 0; // parts saved or loaded since the last copy (PART_* mask)
std::vector<std::pair<std::string, std::string *>> watched;

// One copy's work for the writer: the parts that changed since the last one
// (all of them while the folder holds no whole copy), the map already encoded
// (only its cells in use: a copy of the whole map would cost 6.9 MB twice over).
struct Job {
    RecoveryState state;      // tiles, palette and info (state.map stays empty)
    std::vector<uint8_t> map; // the map's part file
    uint64_t map_hash = 0;    // of its content
    int parts = 0;            // PART_* parts in the job
    int saved = 0;            // PART_* parts whose content is what the files hold
};

// Shared with the writer, under `lock`.
std::mutex lock;
std::condition_variable wake;
Job job; // filled by the main thread while the writer is idle
bool job_ready = false, busy = false, stopping = false;
// The next job takes every part: the folder holds no whole copy of ours yet, or
// the last write failed.
bool need_all = true;
unsigned long taken_serial[RECOVERY_PARTS]; // change counters at the last job (main thread)
unsigned long taken = 0, written = 0;
std::thread writer;

// The writer's own (only the writer touches these while it runs).
RecoveryManifest copy;    // the copy in the folder (generation 0: none yet)
bool copy_exists = false; // a state file of ours is in the folder
// The start state's parts, the first baseline of "saved" when no copy was taken
// over: its content hashes are worked out by the writer the first time it runs.
bool baseline_pending = false;
RecoveryState baseline;

long long monotonic_ms()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000LL + t.tv_nsec / 1000000;
}

long long now_ms()
{
    return clock_fn ? clock_fn() : monotonic_ms();
}

// ---- the writer thread --------------------------------------------------------

void work_out_baseline()
{
    RecoveryParts parts;
    recovery_encode_parts(baseline, parts);
    for (int p = 0; p < RECOVERY_PARTS; p++)
        copy.saved_hash[p] = parts.hash[p];
    baseline = RecoveryState();
    baseline_pending = false;
}

// True when the folder then holds a whole copy of the state the job completes.
bool write_one(Job &j)
{
    if (baseline_pending)
        work_out_baseline();
    // The parts not in the job are as the copy holds them.
    RecoveryParts parts;
    for (int p = 0; p < RECOVERY_PARTS; p++)
        parts.hash[p] = copy.part_hash[p];
    if (j.parts & PART_MAP) {
        parts.bytes[RECOVERY_MAP].swap(j.map);
        parts.hash[RECOVERY_MAP] = j.map_hash;
    }
    if (j.parts & PART_TILES)
        parts.bytes[RECOVERY_TILES] =
            recovery_encode_tiles(j.state.tiles, &parts.hash[RECOVERY_TILES]);
    if (j.parts & PART_PALETTE)
        parts.bytes[RECOVERY_PALETTE] =
            recovery_encode_palette(j.state.pal, &parts.hash[RECOVERY_PALETTE]);
    for (int p = 0; p < RECOVERY_PARTS; p++)
        if (j.saved & PART_BIT[p])
            copy.saved_hash[p] = parts.hash[p];
    bool any_unsaved = false;
    for (int p = 0; p < RECOVERY_PARTS; p++)
        any_unsaved |= parts.hash[p] != copy.saved_hash[p];
    // Work that is all in files needs no copy until something changes.
    if (!copy_exists && !any_unsaved)
        return false;
    RecoveryManifest next = copy;
    next.info = j.state.info;
    // The part files and the state file are one attempt to keep the work: a
    // part written before the next one failed is not told as a success.
    StateHealthAttempt attempt;
    if (recovery_write(slot.dir, parts, next) != 0) {
        state_health_report(false, state_error_reason(errno));
        return false;
    }
    copy = next;
    copy_exists = true;
    state_health_report(true);
    return true;
}

void writer_main()
{
    std::unique_lock<std::mutex> hold(lock);
    Job mine;
    for (;;) {
        wake.wait(hold, [] { return job_ready || stopping; });
        if (!job_ready)
            break;
        std::swap(mine, job);
        job_ready = false;
        busy = true;
        hold.unlock();
        const bool whole = write_one(mine);
        // Nothing of the job is kept for the next one (the map's part, the tile
        // set's copy of up to 16 MB): the pages go back, or the heap would keep
        // them for the life of the editor.
        mine = Job();
        malloc_trim(0);
        hold.lock();
        need_all = !whole;
        busy = false;
        written++;
        wake.notify_all();
    }
}

void start_writer()
{
    if (!writer.joinable()) {
        stopping = false;
        writer = std::thread(writer_main);
    }
}

void stop_writer()
{
    if (!writer.joinable())
        return;
    {
        std::lock_guard<std::mutex> hold(lock);
        stopping = true;
    }
    wake.notify_all();
    writer.join();
}

void fill_info(RecoveryInfo &info)
{
    info.drive = dos_getdrive();
    info.dir = dos_getcwd_native();
    info.curtile = curtile;
    info.curdepth = curdepth;
    info.curmap_x = curmap_x;
    info.curmap_y = curmap_y;
    info.xchosen = xchosen;
    info.ychosen = ychosen;
    info.names.clear();
    for (const auto &w : watched)
        info.names.emplace_back(w.first, *w.second);
}

} // namespace

int recovery_still_saved(int parts)
{
    for (int p = 0; p < RECOVERY_PARTS; p++)
        if (changes_unsaved(PART_BIT[p]))
            parts &= ~PART_BIT[p];
    return parts;
}

bool recovery_take_snapshot()
{
    if (!active)
        return false;
    std::lock_guard<std::mutex> hold(lock);
    if (busy || job_ready)
        return false;
    // The parts that changed or were saved since the last job, or all of them.
    job.parts = 0;
    for (int p = 0; p < RECOVERY_PARTS; p++) {
        const unsigned long serial = changes_serial(PART_BIT[p]);
        if (need_all || serial != taken_serial[p] || (saved_due & PART_BIT[p]))
            job.parts |= PART_BIT[p];
        taken_serial[p] = serial;
    }
    if (job.parts & PART_MAP) {
        const MapCell *columns[MAP_MAX];
        for (int x = 0; x < MAP_MAX; x++)
            columns[x] = mapinfo.column_cleared(x) ? nullptr : mapinfo[x];
        job.map = recovery_encode_map_columns(mapsize_x, mapsize_y, columns, &job.map_hash);
    }
    if (job.parts & PART_TILES)
        tiles_snapshot(job.state.tiles);
    if (job.parts & PART_PALETTE)
        palette_snapshot(job.state.pal);
    fill_info(job.state.info);
    job.saved = recovery_still_saved(saved_due) & job.parts;
    saved_due = 0;
    job_ready = true;
    taken++;
    start_writer();
    wake.notify_all();
    return true;
}

void recovery_wait_writer()
{
    std::unique_lock<std::mutex> hold(lock);
    wake.wait(hold, [] { return (!job_ready && !busy) || !writer.joinable(); });
}

// ---- the tick -----------------------------------------------------------------

int recovery_tick(bool input)
{
    if (!active)
        return -1;
    long long now = now_ms();
    // A change (the undo history notes every step it records, undoes or redoes)
    // or a save makes a copy due; input meanwhile puts the write off until the
    // person rests, up to RECOVERY_WORK_MS. Input alone asks for nothing.
    bool changed = false;
    for (int p = 0; p < RECOVERY_PARTS; p++) {
        unsigned long serial = changes_serial(PART_BIT[p]);
        unsigned long saves = changes_saves(PART_BIT[p]);
        if (serial != seen_serial[p])
            changed = true;
        if (saves != seen_saves[p])
            saved_due |= PART_BIT[p];
        seen_serial[p] = serial;
        seen_saves[p] = saves;
    }
    if (changed || saved_due) {
        if (!pending)
            pending_since = now;
        pending = true;
    }
    if (!pending)
        return -1;
    if (changed || input)
        last_activity = now;
    long long idle_left = RECOVERY_IDLE_MS - (now - last_activity);
    long long work_left = RECOVERY_WORK_MS - (now - pending_since);
    // A save is noted at once: the copy must know what the file now holds.
    if (saved_due || idle_left <= 0 || work_left <= 0) {
        if (!recovery_take_snapshot())
            return RETRY_MS;
        pending = false;
        return -1;
    }
    long long left = idle_left < work_left ? idle_left : work_left;
    return left < 1 ? 1 : static_cast<int>(left);
}

void recovery_set_clock(long long (*fn)())
{
    clock_fn = fn;
}

void recovery_flush()
{
    if (!active)
        return;
    recovery_tick(false);
    while (!recovery_take_snapshot())
        recovery_wait_writer();
    pending = false;
    recovery_wait_writer();
}

const std::string &recovery_dir()
{
    return slot.dir;
}

unsigned long recovery_snapshots()
{
    return taken;
}

unsigned long recovery_writes()
{
    std::lock_guard<std::mutex> hold(lock);
    return written;
}

void recovery_watch_name(const char *label, std::string *name)
{
    for (size_t i = 0; i < watched.size(); i++)
        if (watched[i].first == label) {
            if (name)
                watched[i].second = name;
            else
                watched.erase(watched.begin() + long(i));
            return;
        }
    if (name)
        watched.emplace_back(label, name);
}

// ---- start and quit -----------------------------------------------------------

namespace
{

MapData recovered_map;
bool map_waiting = false;
bool restored = false, set_aside_done = false;

void restore(RecoveryState &s, const RecoveryManifest &m)
{
    palette_apply(s.pal);
    plat_set_pallete(global_pal);
    tiles_apply(s.tiles);
    curtile = s.info.curtile >= 1 && s.info.curtile <= numtiles ? s.info.curtile : 1;
    curdepth = s.info.curdepth;
    // The drive and directory as they were, when they can still be entered.
    int drive = dos_getdrive();
    dos_setdrive(s.info.drive);
    if (dos_getdrive() == s.info.drive) {
        std::string letter(1, char('A' + s.info.drive - 1));
        std::string top = dos_resolve(letter + ":\\");
        const std::string &dir = s.info.dir;
        if (!top.empty() && dir.compare(0, top.size(), top) == 0 &&
            (dir.size() == top.size() || top.back() == '/' || dir[top.size()] == '/')) {
            size_t from = top.size();
            while (from < dir.size() && dir[from] == '/')
                from++;
            dos_chdir(letter + ":\\" + dir.substr(from));
        }
    } else {
        dos_setdrive(drive);
    }
    for (const auto &n : s.info.names)
        for (auto &w : watched)
            if (w.first == n.first)
                *w.second = n.second;
    recovered_map = std::move(s.map);
    map_waiting = true;
    int unsaved = 0;
    for (int p = 0; p < RECOVERY_PARTS; p++)
        if (m.unsaved[p])
            unsaved |= PART_BIT[p];
    changes_note(unsaved);
}

} // namespace

void recovery_start()
{
    stop_writer();
    active = false;
    copy = RecoveryManifest();
    copy_exists = false;
    map_waiting = false;
    restored = false;
    set_aside_done = false;
    root = recovery_root();
    if (root.empty() || !recovery_claim(root, slot)) {
        // No copy can be kept: the person is told over the map screen.
        int err = errno;
        StateHealthAttempt attempt; // the recovery copy's, not the store's
        state_health_report(false,
                            state_dir().empty() ? "no home folder" : state_error_reason(err));
        root.clear();
        return;
    }

    RecoveryState found;
    RecoveryManifest m;
    RecoveryRead r = recovery_read(slot.dir, found, m);
    bool taken_over = false;
    if (r == RECOVERY_DAMAGED) {
        recovery_move_aside(slot.dir, root, "damaged", PREVIOUS_KEEP, true);
        msg_box("Unsaved Work From Last Time Is Damaged!  It Was Moved Aside.", "Ok", "");
    } else if (r == RECOVERY_FOUND) {
        recovery_tidy(slot.dir, &m);
        if (m.any_unsaved() &&
            msg_box("Unsaved Work From Last Time Was Found.  Recover It?", "Yes", "No") == 1) {
            restore(found, m);
            copy = m;
            copy_exists = true;
            taken_over = true;
            restored = true;
        } else {
            // Never deleted without asking: it waits in previous/.
            recovery_move_aside(slot.dir, root, "previous", PREVIOUS_KEEP, false);
        }
    } else {
        recovery_tidy(slot.dir, nullptr);
    }

    if (!taken_over) {
        // The start state is what "saved" means until the first save or load:
        // the map cleared at its size, the one tile, the start-up palette.
        baseline = RecoveryState();
        baseline.map.width = mapsize_x;
        baseline.map.height = mapsize_y;
        tiles_snapshot(baseline.tiles);
        palette_snapshot(baseline.pal);
        baseline_pending = true;
    }
    for (int p = 0; p < RECOVERY_PARTS; p++) {
        seen_serial[p] = taken_serial[p] = changes_serial(PART_BIT[p]);
        seen_saves[p] = changes_saves(PART_BIT[p]);
    }
    {
        std::lock_guard<std::mutex> hold(lock);
        need_all = !taken_over; // a copy taken over holds every part
    }
    pending = false;
    saved_due = 0;
    active = true;
    plat_set_tick(recovery_tick);
}

void recovery_restore_map()
{
    if (!map_waiting)
        return;
    map_apply(recovered_map);
    recovered_map = MapData();
    map_waiting = false;
}

bool recovery_restored()
{
    return restored && !set_aside_done;
}

void recovery_set_aside()
{
    if (!active || set_aside_done)
        return;
    set_aside_done = true;
    // The writer is idle while the copy moves; the next copy names new part
    // files (what was saved stays the baseline).
    std::unique_lock<std::mutex> hold(lock);
    wake.wait(hold, [] { return (!job_ready && !busy) || !writer.joinable(); });
    recovery_move_aside(slot.dir, root, "previous", PREVIOUS_KEEP, false);
    for (int p = 0; p < RECOVERY_PARTS; p++) {
        copy.part_file[p].clear();
        copy.part_size[p] = 0;
        copy.part_hash[p] = 0;
    }
    copy_exists = false;
    need_all = true; // the next copy is written whole
}

std::string recovery_unsafe_message(const std::string &why)
{
    // A message box is 8 * (length + 4) pixels wide: 76 characters fill the screen.
    std::string text = "Unsaved Work Cannot Be Kept Safe!";
    if (!why.empty() && text.size() + why.size() + 4 <= 76)
        text += "  (" + why + ")";
    return text;
}

void recovery_tell_unsafe()
{
    std::string why;
    if (!state_health_warning_due(&why))
        return;
    std::string text = recovery_unsafe_message(why);
    msg_box(text.c_str(), "Ok", "");
}

void recovery_finish()
{
    if (!active)
        return;
    if (pending || saved_due)
        recovery_flush();
    recovery_wait_writer();
    stop_writer();
    plat_set_tick(nullptr);
    active = false;
    recovery_move_aside(slot.dir, root, "previous", PREVIOUS_KEEP, false);
    recovery_release(slot);
    slot.dir.clear();
    baseline_pending = false;
}
