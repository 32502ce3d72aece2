// Whether the work is kept safe in the state folder: the recovery copy's writer
// and the replaced-file store report each attempt to write there, and the editor
// asks after its actions whether the user must be told that it failed. Thread
// safe (the recovery copy is written on a thread of its own).
#pragma once

#include <string>

// One attempt's outcome; why is a short reason for a failure ("state folder not
// writable", "state folder full", ...).
void state_health_report(bool ok, const std::string &why = std::string());
// True once for the first failure of the session, and again only for a failure
// that follows a success; why gets the failure's reason.
bool state_health_warning_due(std::string *why);
// Back to the start of a session (tests).
void state_health_reset();
