// The recovery copy: the editing state written to a folder of the editor's own
// after it changed (once the person has rested 1 s, at least every 30 s of
// continuous work), so a crash, a kill or a power cut loses at most those
// seconds. The main thread only copies the state (model/snapshot); a writer
// thread encodes and writes it (model/recovery_files). Called by main (start and
// quit), by the map screen once after its start-up clear, and by the platform's
// time calls through the tick it is given.
#pragma once

#include <string>

enum {
    RECOVERY_IDLE_MS = 1000,  // a write this long after the last input or change
    RECOVERY_WORK_MS = 30000, // and at least this often while work goes on
};

// Start-up, after the start-up palette is shown: takes a recovery folder (one no
// other running editor holds), offers the unsaved work an editor that ended
// without quitting left there ("Yes" restores it; "No" moves it to previous/),
// refuses a damaged copy with a message and moves it aside, and hands the
// platform its tick. Never stops the start: without a folder there is no copy.
void recovery_start(const std::string &start_dir);
// The map screen after its start-up clear: the recovered map, if any, goes in.
void recovery_restore_map();
// A clean quit: the last changes written, then the copy moved to previous/
// (the last 5 kept) and the folder given up.
void recovery_finish();

// A name the state file keeps and Yes puts back (the names last used: the map
// screen's file name). nullptr stops watching that label.
void recovery_watch_name(const char *label, std::string *name);

// The tick (see PlatTick): notes input and changes, takes the copy when due.
int recovery_tick(bool input);

// For tests and benchmarks.
// The clock in ms the tick goes by (default: the monotonic clock); nullptr resets.
void recovery_set_clock(long long (*now_ms)());
// Copies the state now (as a due tick would) and waits until it is written.
void recovery_flush();
// The folder in use ("" before recovery_start or without one).
const std::string &recovery_dir();
// Copies of the state taken and written so far.
unsigned long recovery_snapshots();
unsigned long recovery_writes();
// The main thread's part of a copy: the state into the writer's buffers. False
// when the writer still works on the last one (nothing taken).
bool recovery_take_snapshot();
// Of the parts saved or loaded since the last copy (a PART_* mask), those that
// have not changed since: only their content now is what the files hold. (A copy
// can come up to a retry later than the save, when the writer was busy, and a
// change made meanwhile must not pass for saved.)
int recovery_still_saved(int parts);
// Waits until the writer has written what it was given.
void recovery_wait_writer();
