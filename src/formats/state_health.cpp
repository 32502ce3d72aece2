// The state folder's health as its writers found it (formats/state_health.h).
#include "formats/state_health.h"

#include <mutex>

namespace
{

std::mutex health_lock;
bool armed = true; // no failure told since the session began or the last success
bool due = false;
std::string reason;

// The attempt open on this thread (StateHealthAttempt).
thread_local int attempt_depth = 0;
thread_local bool attempt_reported = false, attempt_ok = true;
thread_local std::string attempt_why;

void report_now(bool ok, const std::string &why)
{
    std::lock_guard<std::mutex> hold(health_lock);
    if (ok) {
        armed = true;
        return;
    }
    if (armed) {
        armed = false;
        due = true;
        reason = why;
    }
}

} // namespace

void state_health_report(bool ok, const std::string &why)
{
    if (attempt_depth == 0) {
        report_now(ok, why);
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
        report_now(attempt_ok, attempt_why);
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
    armed = true;
    due = false;
    reason.clear();
}
