// "Skip the tips" at each step of the quick-serve lesson, the curtain of its new start among them:
// the cafe stays in sight and the day goes on to its debriefing.
#include "VirtualDisplay.h"
#include "game/shell/LessonGame.h"

namespace lessons {
namespace {

using SkippedLessons = FirstDayTest;

TEST_P(SkippedLessons, LeaveTheCafeInSightToTheDaysEnd)
{
    if (!OnVirtualDisplay())
        GTEST_SKIP() << "needs a virtual X display (xvfb-run)";
    const DayPlayed day = PlayFirstDay(GetParam());

    ASSERT_TRUE(day.skipped) << "the step to skip at came";
    EXPECT_FALSE(day.curtainAfterSkip);
    EXPECT_GT(day.lightAtLesson, 0.0);
    EXPECT_GE(day.lightAfterSkip, 0.9 * day.lightAtLesson) << "the cafe is as light as when the lesson began";
    EXPECT_TRUE(day.debriefed) << "the day played to its end";
}

// Steps 34 to 41 ask for the chain's clicks; 43 is the curtain falling after a break, 44 the
// "too slow" tip behind it, 45 the curtain rising.
INSTANTIATE_TEST_SUITE_P(Steps, SkippedLessons,
                         ::testing::Values(Pace{"at rule 34", 80, 60, true, false, 0, 34},
                                           Pace{"at rule 35", 80, 60, true, false, 0, 35},
                                           Pace{"at rule 36", 80, 60, true, false, 0, 36},
                                           Pace{"at rule 37", 80, 60, true, false, 0, 37},
                                           Pace{"at rule 38", 80, 60, true, false, 0, 38},
                                           Pace{"at rule 39", 80, 60, true, false, 0, 39},
                                           Pace{"at rule 40", 80, 60, true, false, 0, 40},
                                           Pace{"at rule 41", 80, 60, true, false, 0, 41},
                                           Pace{"as the curtain falls", 80, 60, true, false, kThirdQuickServe, 43},
                                           Pace{"behind the curtain", 80, 60, true, false, kThirdQuickServe, 44},
                                           Pace{"as the curtain rises", 80, 60, true, false, kThirdQuickServe, 45}),
                         PaceName);

} // namespace
} // namespace lessons
