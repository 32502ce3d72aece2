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
// that follows a success of the same keeper (the recovery copy reports in
// attempts, the replaced-file store on its own); why gets the failure's reason.
bool state_health_warning_due(std::string *why);
// Back to the start of a session (tests).
void state_health_reset();

// One attempt made of several writes (the recovery copy: its part files, then
// its state file): while one lives, the reports made on this thread are held,
// and at its end they count as one report, a success only when every write
// was one, with the first failure's reason. (A part written before the next
// one failed is no success to be told about.)
class StateHealthAttempt
{
  public:
    StateHealthAttempt();
    ~StateHealthAttempt();
    StateHealthAttempt(const StateHealthAttempt &) = delete;
    StateHealthAttempt &operator=(const StateHealthAttempt &) = delete;
};
