// The first day's lessons played through at several paces.
#include "VirtualDisplay.h"
#include "game/shell/LessonGame.h"

namespace lessons {
namespace {

using FirstDayLessons = FirstDayTest;

TEST_P(FirstDayLessons, ReachTheDebriefing)
{
    if (!OnVirtualDisplay())
        GTEST_SKIP() << "needs a virtual X display (xvfb-run)";
    // Each instance plays the whole first day at its own pace and checks the recorded outcome.
    const Pace& pace = GetParam();
    const DayPlayed day = PlayFirstDay(pace);

    ASSERT_TRUE(day.finished);
    EXPECT_TRUE(day.rules.contains(kLessonsEnd)) << "the lessons ran to their end";
    EXPECT_TRUE(day.rules.contains(47)) << "the bonus pieces made a chain";
    // One scene reset is expected exactly when the pace sets breakAt, and none otherwise.
    EXPECT_EQ(day.sceneResets, pace.breakAt ? 1 : 0) << "the quick-serve lesson started over";
    EXPECT_EQ(day.ticksAfterReset, 0) << "the lesson set anew shows no target ticks";
    EXPECT_TRUE(day.won) << "the day's goal was met with $" << day.money;
    // Below the green of the table's bar: the stains plain to see.
    EXPECT_GE(day.tidinessToClean, 0.0f) << "the cleaning tip came";
    EXPECT_LT(day.tidinessToClean, 60.0f) << "the table the tip asks to clean looks dirty";
    EXPECT_EQ(day.covered, "") << "the tips leave what they point at in sight";
}

// Five paces, each named by PaceName. Only the two whose names say they break the chain end in a
// quick-serve constant instead of 0.
INSTANTIATE_TEST_SUITE_P(Paces, FirstDayLessons,
                         ::testing::Values(Pace{"quick", 20, 10, false, false, 0},
                                           Pace{"slow", 150, 120, true, false, 0},
                                           Pace{"clicking elsewhere", 60, 30, false, true, 0},
                                           Pace{"breaking the chain early", 80, 40, true, false, kThirdQuickServe},
                                           Pace{"breaking the chain at the last guest", 40, 20, true, false,
                                                kLastQuickServe}),
                         PaceName);

} // namespace
} // namespace lessons
