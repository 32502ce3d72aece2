// The state folder's health as its writers found it (formats/state_health.h).
#include "formats/state_health.h"

#include <mutex>

namespace
{

std::mutex health_lock;
bool armed = true; // no failure told since the session began or the last success
bool due = false;
std::string reason;

} // namespace

void state_health_report(bool ok, const std::string &why)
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
