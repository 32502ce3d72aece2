// Which parts of the editing state changed, as counters: the undo history counts
// every step it records, undoes or redoes; the save commands note what reached a
// file; the recovery copy writes the parts whose counter moved since its last copy.
#pragma once

enum {
    PART_MAP = 1,     // the cells of all planes, their attributes, the map size
    PART_TILES = 2,   // the tile images, their count and sizes
    PART_PALETTE = 4, // global_pal
    PART_ALL = 7,
};

// The parts (a mask of PART_*) changed: their counters move on.
void changes_note(int parts);
// The counter of one part (PART_MAP, PART_TILES or PART_PALETTE); starts at 0.
unsigned long changes_serial(int part);
// The parts as they are now are in a file (a save, or a load that replaced them).
void changes_saved(int parts);
// How many times a part was saved or loaded (changes_saved calls); starts at 0.
// The recovery copy notes the part's content at each one.
unsigned long changes_saves(int part);
// True when a part changed after it was last saved or loaded.
bool changes_unsaved(int part);
// Every counter back to 0, nothing unsaved (start-up; tests).
void changes_reset();
