// When a failure to keep work in the state folder is told: once, and again only
// after the same keeper (the recovery copy's attempts, or the replaced-file
// store's single reports) worked and failed again.
#include <gtest/gtest.h>

#include <string>

#include "formats/state_health.h"

namespace
{

void copy_attempt(bool ok)
{
    StateHealthAttempt attempt;
    state_health_report(true); // a part file written
    state_health_report(ok, ok ? "" : "state folder full");
}

TEST(StateHealth, ToldOnceAndAgainOnlyAfterTheSameKeeperWorked)
{
    state_health_reset();
    std::string why;
    EXPECT_FALSE(state_health_warning_due(&why));

    state_health_report(false, "state folder not writable"); // a version not kept
    ASSERT_TRUE(state_health_warning_due(&why));
    EXPECT_EQ(why, "state folder not writable");
    state_health_report(false, "state folder not writable");
    EXPECT_FALSE(state_health_warning_due(&why)) << "the same failure again";

    // The recovery copy works meanwhile: the store's next failure is not news.
    copy_attempt(true);
    state_health_report(false, "state folder not writable");
    EXPECT_FALSE(state_health_warning_due(&why)) << "told again at a save after a copy";

    // The store works once and fails again: told again.
    state_health_report(true);
    state_health_report(false, "state folder full");
    ASSERT_TRUE(state_health_warning_due(&why));
    EXPECT_EQ(why, "state folder full");

    // A copy whose last write fails is one failure of the copy, told once.
    copy_attempt(false);
    ASSERT_TRUE(state_health_warning_due(&why));
    EXPECT_EQ(why, "state folder full");
    copy_attempt(false);
    EXPECT_FALSE(state_health_warning_due(&why));
    state_health_reset();
}

} // namespace
