// Start-up and shut-down of the editor, and the drive probe.
#pragma once

// Returns 0, or the exit status for a start-up failure (the message is printed).
int initialize();
void shutdown_editor();
// 1 = A:, 3 = C:, ...; -1 when that drive is current afterwards, else 0.
int change_drive(int drive);
