// The recovery copy on disk: the folder its part files and state file live in
// (their bytes: formats/recovery_codec), its lock, and writing a copy. Plain data
// in and out; the editor side (app/recovery) decides when to write and what to ask.
//
// A copy is one folder: "state" names the part files of one complete state
// ("map-<n>.rec", "tiles-<n>.rec", "palette-<n>.rec", n counting up) with their
// sizes and check sums. A write puts new part files beside the old ones, then
// replaces "state" (the one step that makes the new state the copy), then removes
// the part files it no longer names. Killed at any moment, the folder holds the
// older or the newer complete state; files no state names are left-overs.
#pragma once

#include <string>
#include <vector>

#include "formats/recovery_codec.h"

// The parts, the state and the state file: formats/recovery_codec.h.

// ---- the folder --------------------------------------------------------------

// The folder of the copies, <state folder>/recovery, made when missing; "" (with
// errno set) when there is no home or it cannot be made. Never anywhere else:
// not in the folders the person works in.
std::string recovery_root();

// A copy's folder, held by this process with a lock (flock) on its "lock" file.
struct RecoverySlot {
    std::string dir;
    int lock_fd = -1;
};
// Takes a folder under root that no running editor holds: the root itself for
// the first editor, root/editor-2, -3 ... for more at once. Of the free ones it
// prefers one whose copy holds unsaved work. False when none can be made.
bool recovery_claim(const std::string &root, RecoverySlot &out);
void recovery_release(RecoverySlot &slot);
// True while some process holds the folder's lock.
bool recovery_held(const std::string &dir);

enum RecoveryRead { RECOVERY_NONE, RECOVERY_FOUND, RECOVERY_DAMAGED };
// Reads the copy in a folder: NONE when there is no state file, FOUND with the
// state and manifest filled, DAMAGED when the state file or a part it names is
// missing, cut short, oversized or foreign, or missing itself while part files
// are there.
RecoveryRead recovery_read(const std::string &dir, RecoveryState &state, RecoveryManifest &m);
// True when the folder holds part files (with a state file or without one).
bool recovery_has_parts(const std::string &dir);
// Removes what no state file names: left-overs of a write that was cut off
// (part files, temporary files). Only names the copy itself uses are touched.
void recovery_tidy(const std::string &dir, const RecoveryManifest *m);
// Moves the copy's files (the state file, the part files, and with everything
// also unnamed ones) into root/<where>/<date-time>/, keeping the last `keep` such
// folders there. Returns the new folder, or "" when nothing was moved.
std::string recovery_move_aside(const std::string &dir, const std::string &root, const char *where,
                                int keep, bool everything);

// Writes the parts whose content differs from what m names, then the state file,
// then removes the part files m no longer names; m is updated to the new copy.
// A part whose bytes are empty keeps the part file m names (-1 when it names none).
// m.saved_hash and the info are written as they stand in m (the caller sets them).
// 0, or -1 with the folder and m as they were (new part files removed again).
int recovery_write(const std::string &dir, const RecoveryParts &parts, RecoveryManifest &m);
