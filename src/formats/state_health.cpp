// The state folder's health as its writers found it (formats/state_health.h).
#include "formats/state_health.h"

#include <mutex>

namespace
{

// Two keepers report here: the recovery copy, in attempts (StateHealthAttempt),
// and the replaced-file store, one report per version. Each has its own
// arming, so a store that fails beside a copy that works is told once, not
// again at every save that follows a copy.
enum { SINGLE, ATTEMPT, KEEPERS };
std::mutex health_lock;
bool armed[KEEPERS] = {true, true}; // no failure told since the start or its last success
bool due = false;
std::string reason;

// The attempt open on this thread (StateHealthAttempt).
thread_local int attempt_depth = 0;
thread_local bool attempt_reported = false, attempt_ok = true;
thread_local std::string attempt_why;

void report_now(int keeper, bool ok, const std::string &why)
{
    std::lock_guard<std::mutex> hold(health_lock);
    if (ok) {
        armed[keeper] = true;
        return;
    }
    if (armed[keeper]) {
        armed[keeper] = false;
        due = true;
        reason = why;
    }
}

} // namespace

void state_health_report(bool ok, const std::string &why)
{
    if (attempt_depth == 0) {
        report_now(SINGLE, ok, why);
        return;
    }
    if (!ok && attempt_ok)
        attempt_why = why;
    attempt_ok = attempt_ok && ok;
    attempt_reported = true;
}

StateHealthAttempt::StateHealthAttempt()
{
    if (attempt_depth++ == 0) {
        attempt_reported = false;
        attempt_ok = true;
        attempt_why.clear();
    }
}

StateHealthAttempt::~StateHealthAttempt()
{
    if (--attempt_depth == 0 && attempt_reported)
        report_now(ATTEMPT, attempt_ok, attempt_why);
}

bool state_health_warning_due(std::string *why)
{
    std::lock_guard<std::mutex> hold(health_lock);
    if (!due)
        return false;
    due = false;
    if (why)
        *why = reason;
    return true;
}

void state_health_reset()
{
    std::lock_guard<std::mutex> hold(health_lock);
    armed[SINGLE] = armed[ATTEMPT] = true;
    due = false;
    reason.clear();
}
