// The undo history of the editing state: one list of steps, each what one user
// action changed in the map, the tile set or the palette. A screen opens a step
// before the action (history_begin*), which copies what the action may change,
// and commits it after; the map screen undoes and redoes (Ctrl+Z, Ctrl+Y).
#pragma once

#include <cstddef>

#include "model/changes.h"

enum : size_t {
    HISTORY_MAX_BYTES = size_t(256) << 20, // recorded data; the oldest steps go first
    HISTORY_MAX_STEPS = 10000,
};

// Open a step. Copies now what the action may change: whole parts (a mask of
// PART_*, 0 for none; PART_MAP is every one of the 192 x 192 cells), the cells
// of a rectangle (inclusive map columns and rows, cut to the 192 x 192), or one
// tile's image. Every step also keeps the map size and the tile set's count and
// sizes. A step still open is committed first.
void history_begin(int parts);
void history_begin_cells(int x1, int y1, int x2, int y2);
void history_begin_tile(int n);
// Close the open step: what differs from the copies becomes one step (the
// changed words of the cells that changed, the tile images and palette entries
// that changed, the one tile that came or went when the others only moved one
// number, the whole tile set as it was when its count or sizes changed
// otherwise; of cells and whole sets a step keeps one side, which undo and redo
// swap with the state), the redo steps are dropped, and changes_note is told
// the parts.
// An action that changed nothing (answered No, cancelled, failed) records
// nothing. A change beyond what was copied (or no memory to record it) leaves
// the older steps no way back: the history is forgotten. No step open: nothing
// happens.
void history_commit();

bool history_can_undo();
bool history_can_redo();
// Undo the last step / redo the next one. Returns the parts it changed (and
// notes them with changes_note), 0 when there was nothing to undo or redo, or -1
// when memory ran out (nothing changed then). The current tile and plane go
// back to the side's own when the action moved them (a tile set load makes
// tile 1 current: its undo makes the earlier one current again); curtile is
// kept within 1..numtiles; the caller shows the palette and keeps its view valid.
int history_undo();
int history_redo();

// Forget every step and any open one (start-up).
void history_clear();

// For the tests and the benchmarks: the steps kept, how many of them are done
// (the rest can be redone), the bytes they hold, how many old steps were dropped
// for the bounds since the last history_clear, and the bounds themselves
// (history_set_limits(HISTORY_MAX_BYTES, HISTORY_MAX_STEPS) puts them back).
size_t history_steps();
size_t history_done();
size_t history_bytes();
size_t history_dropped();
void history_set_limits(size_t max_bytes, size_t max_steps);
