/*
 * Checks a tutorial script that moves through numbered rules as game events arrive or as frames
 * pass, and what it tells a recording HUD and level along the way. SetUp wires one
 * TCTutorialScript to a RecordingHud and a RecordingLevel before any test starts a script. Frame
 * moves the shared game clock by a fixed 0.01 s and then updates the script, so timed rules and
 * pointer fades are measured in frames of that length. The main-script tests replay the event
 * table kMainWalk and compare, after each event, the HUD's message log, the clickable set and the
 * next rule index.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "SimFixtures.h"
#include "engine/core/TCDebugSettings.h"
#include "engine/ui/TCDialog.h"
#include "game/sim/TCHudView.h"
#include "game/sim/TCTutorialScript.h"

namespace {

using namespace simtest;
using Ids = std::set<std::string>;

// Notes the tutorial's messages as "+id" (shown) and "-id" (closed), one line per call.
class RecordingHud : public TCHudView {
public:
    void ShowDisplay(bool) override {}
    void StartLevelDisplay(bool) override {}
    void EndLevelDisplay() override {}
    void ShowGoalSplash() override {}
    void ShowExpertSplash() override {}
    void ShowSurvivalEnd() override {}
    void SetLives(int) override {}
    void ShowUpgradeButton(bool) override {}
    void ShowGlobalClean() override {}
    void ShowFreeze(float) override {}
    void ShowSmiles() override {}
    void RefreshAchievements(const TCTaskCounts&) override {}
    void ShowTutorialMessage(const std::string& id, bool show) override
    {
        // The separator goes in only between entries, so a step with no calls compares equal to
        // "". For example, showing m1 and then closing it leaves "+m1 -m1".
        calls += (calls.empty() ? "" : " ") + std::string(show ? "+" : "-") + id;
    }
    void HideTutorialMessages() override { messagesHidden = true; }
    void ShowSkipTutorial(bool show) override { skipShown = show; }
    void SetPointerAlpha(float alpha) override { alphas.push_back(alpha); }
    void ReleasePointer() override { released = true; }

    // The calls since the last time this was asked.
    std::string Take() { return std::exchange(calls, ""); }

    std::string calls;
    // Set by HideTutorialMessages and never cleared, so it records whether the hide happened at
    // any point.
    bool messagesHidden = false;
    // Mirrors the last ShowSkipTutorial call; tests set it by hand to see that ending the script
    // turns it off.
    bool skipShown = false;
    bool released = false;
    // Every pointer alpha in call order, one per fade frame, so its size counts the frames of a
    // fade.
    std::vector<float> alphas;
};

class RecordingLevel : public TCTutorialLevel {
public:
    void EnableMiniGamePiece(int piece) override { pieces.push_back(piece); }
    // Each call is counted under piecesDisabled; the tests expect exactly one call when a script
    // ends or is stopped.
    void EnableAllMiniGamePieces() override { ++piecesDisabled; }
    void ResetRushTime() override { ++rushResets; }
    void ResetTutorialScene() override { ++sceneResets; }

    std::vector<int> pieces;
    int piecesDisabled = 0;
    int rushResets = 0;
    int sceneResets = 0;
};

class TutorialTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The script reports to these two, so both must be set before Start, StartForLevel or
        // StartBonusTutorial.
        tutorial_.SetHud(&hud_);
        tutorial_.SetLevel(&level_);
    }
    // One step of play as the board runs it.
    void Frame()
    {
        // A fixed step makes delays countable: the 0.25 s delay in kRules needs about 25 frames,
        // so 20 frames leave the rule waiting and 10 more reach it.
        gFrameTime = 0.01f;
        AdvanceGameClock();
        tutorial_.Update();
    }
    // Frames until the rule index moves; false when it does not within the limit.
    bool FramesUntilNextRule(int limit = 300)
    {
        // The index is read before the loop, so the result is true at the first frame on which it
        // differs; the default of 300 frames covers 3 s of game clock.
        const int index = tutorial_.GetIndex();
        for (int i = 0; i < limit; ++i) {
            Frame();
            if (tutorial_.GetIndex() != index)
                return true;
        }
        return false;
    }
    // The main script from its start to the first time it reaches that rule.
    void WalkMainScriptTo(int index);
    bool AllAllowed() const
    {
        // The tests treat actions 1 to 7 as the full set, and the bonus-tutorial test loops over
        // the same range.
        for (int action = 1; action <= 7; ++action)
            if (!tutorial_.IsActionAllowed(action))
                return false;
        return true;
    }

    // Declared first, so it is built before and destroyed after the HUD, the level and the script.
    ClockGuard clock_;
    RecordingHud hud_;
    RecordingLevel level_;
    TCTutorialScript tutorial_;
};

TEST_F(TutorialTest, WithoutAScriptEverythingIsAllowed)
{
    EXPECT_TRUE(AllAllowed());
    EXPECT_TRUE(tutorial_.IsObjectAllowed("anything"));
    // The flag is set and then cleared again, so later checks in this test see the default.
    tutorial_.SetBlocked(true);
    EXPECT_TRUE(tutorial_.IsObjectAllowed("anything")) << "the flag holds only a running script";
    tutorial_.SetBlocked(false);
    EXPECT_EQ(tutorial_.NextBonusKind(), -1);
    // With no script running, an event changes nothing and the HUD gets no calls.
    tutorial_.ApplyRule(kTutorialClientSpawned);
    EXPECT_EQ(hud_.Take(), "");
}

// A script of four rules: a delay, a rule waiting for it, a rule with an alternative, an end.
constexpr TCTutorialRule kBreak[] = {{.trigger = kTutorialRushReset, .show = "again", .next = 3}};
// Start fires rule 0 at once because its trigger is a tick; its delay then holds rule 1, rule 2
// can be skipped through kBreak, and rule 3 enables piece 2 and runs past the end.
constexpr TCTutorialRule kRules[] = {
    {.trigger = kTutorialTick, .delay = 0.25f, .forbid = {kTutorialActionWork}, .addClickable = "a;b"},
    {.trigger = kTutorialTick, .show = "m1", .removeClickable = "b"},
    {.trigger = kTutorialTargetGiven, .close = "m1", .alternatives = kBreak},
    {.trigger = kTutorialDialogClosed, .close = "again", .piece = 2},
};
// NextBonusKind returns the first of these, 3, while this script runs, and -1 once it has ended.
constexpr int kKinds[] = {3, 1};
const TCTutorialScriptDef kSynthetic{kRules, kKinds};

TEST_F(TutorialTest, RulesFireOnTheirTriggerAfterTheDelayAndThroughAnAlternative)
{
    LogCapture log;
    // The log is captured from the start, so the lines checked later include the ones Start
    // writes.
    tutorial_.Start(kSynthetic);
    EXPECT_EQ(tutorial_.GetIndex(), 1) << "the first tick fires at the start";
    EXPECT_EQ(tutorial_.GetClickable(), (Ids{"a", "b"}));
    EXPECT_FALSE(tutorial_.IsActionAllowed(kTutorialActionWork));
    EXPECT_TRUE(tutorial_.IsActionAllowed(kTutorialActionPatience));
    EXPECT_FALSE(tutorial_.IsObjectAllowed("c"));
    // The blocked flag overrides the clickable list only while a script runs; compare the same
    // calls in the test above.
    tutorial_.SetBlocked(true);
    EXPECT_FALSE(tutorial_.IsObjectAllowed("a")) << "blocked, even a clickable object";
    tutorial_.SetBlocked(false);
    EXPECT_TRUE(tutorial_.IsObjectAllowed("a"));

    for (int i = 0; i < 20; ++i)
        Frame();
    EXPECT_EQ(tutorial_.GetIndex(), 1) << "the delay of 0.25 s still runs";
    ASSERT_TRUE(FramesUntilNextRule(10));
    EXPECT_EQ(hud_.Take(), "+m1");
    EXPECT_EQ(tutorial_.GetClickable(), Ids{"a"});

    // An event that no rule waits on is dropped and is not kept for later, so the next frame still
    // leaves the index at 2.
    tutorial_.ApplyRule(kTutorialClientLeft);
    Frame();
    EXPECT_EQ(tutorial_.GetIndex(), 2) << "an event that matches nothing changes nothing";
    EXPECT_EQ(hud_.Take(), "");

    // Rule 2 waits for a target; the rush-reset event matches its alternative instead, which shows
    // "again" and jumps to rule 3 through the alternative's next field.
    tutorial_.ApplyRule(kTutorialRushReset);
    EXPECT_EQ(tutorial_.GetIndex(), 3);
    EXPECT_EQ(hud_.Take(), "+again");
    // The log tells an alternative apart from a plain rule, which is logged with its bare index
    // and a newline.
    EXPECT_NE(log.Text().find("ApplyRule: 2(alt)"), std::string::npos) << log.Text();
    EXPECT_NE(log.Text().find("ApplyRule: 1\n"), std::string::npos) << log.Text();

    EXPECT_EQ(tutorial_.NextBonusKind(), 3);
    // Set by hand so the check below proves that ending the script turns the skip button off.
    hud_.skipShown = true;
    // Rule 3 is the last one, so one event closes the message, enables piece 2, ends the script
    // and releases every action.
    tutorial_.ApplyRule(kTutorialDialogClosed);
    EXPECT_EQ(hud_.Take(), "-again");
    EXPECT_EQ(level_.pieces, std::vector<int>{2});
    EXPECT_FALSE(tutorial_.IsRunning()) << "past the last rule the script ends";
    EXPECT_EQ(level_.piecesDisabled, 1);
    EXPECT_FALSE(hud_.skipShown);
    EXPECT_TRUE(AllAllowed());
    EXPECT_EQ(tutorial_.NextBonusKind(), -1);
}

// One event and what it leaves: the messages shown and closed, the clickable objects, the rule
// next. Event -1 stands for the frames of a pointer fade.
struct WalkStep {
    // Passed to ApplyTutorialRule, or kFade to run frames until the rule index moves.
    int event;
    const char* messages;
    Ids clickable;
    // The rule index expected afterwards; 50 stands for a script that has ended.
    int next;
};

// Not an event number: it tells the walk to run frames instead of sending an event.
constexpr int kFade = -1;

// Rows are replayed in order from the state StartForLevel leaves, so each row's expectations
// depend on all the rows before it; rules 34 to 37 are walked twice because the break at rule 37
// leads through 42 to 45 and back to 34.
const WalkStep kMainWalk[] = {
    {1, "+tutorial1", {"client_place01"}, 2},
    {2, "-tutorial1", {}, 3},
    {4, "+tutorial2", {}, 4},
    {0, "+tutorial3", {"table01"}, 5},
    {2, "+tutorial4 -tutorial2 -tutorial3", {"table02"}, 6},
    {2, "+tutorial5 -tutorial4", {"table03"}, 7},
    {2, "+tutorial6 -tutorial5", {}, 8},
    {8, "+tutorial7 -tutorial6", {"table01"}, 9},
    {2, "+tutorial8 -tutorial7", {"client_place01"}, 10},
    {2, "-tutorial8", {}, 11},
    {3, "+tutorial9", {}, 12},
    {11, "+tutorial10 -tutorial9", {"wash_stand"}, 13},
    {10, "+tutorial11 -tutorial10", {"table01"}, 14},
    {10, "-tutorial11", {}, 15},
    {1, "+tutorial12", {"client_place02"}, 16},
    {4, "+tutorial13 -tutorial12", {}, 17},
    {0, "+tutorial14", {"table02"}, 18},
    {10, "+tutorial15 -tutorial14", {"table03"}, 19},
    {10, "+tutorial16 -tutorial15 -tutorial13", {"client_place02"}, 20},
    {2, "+tutorial17 -tutorial16", {"client_place02"}, 21},
    {11, "+tutorial18 -tutorial16 -tutorial17", {}, 22},
    {11, "+tutorial19 -tutorial18", {}, 23},
    {1, "", {}, 24},
    {0, "", {}, 25},
    {1, "", {}, 26},
    {0, "", {}, 27},
    {1, "", {}, 28},
    {0, "", {}, 29},
    {1, "", {}, 30},
    {0, "", {}, 31},
    {1, "", {}, 32},
    {0, "+tutorial20", {}, 33},
    {11, "+tutorial20a +tutorial20a1 -tutorial19 -tutorial20", {"table01"}, 34},
    {2, "+tutorial20a2 -tutorial20a1", {"table02"}, 35},
    {2, "+tutorial20a3 -tutorial20a2", {"table03"}, 36},
    {2, "+tutorial20a4 -tutorial20a3", {"client_place01"}, 37},
    // The chain breaks: the lesson is explained again behind a curtain and starts over.
    {9, "-tutorial20a4", {}, 42},
    {0, "-tutorial20a", {}, 43},
    {kFade, "+tutorial21b", {}, 44},
    {11, "-tutorial21b", {}, 45},
    {kFade, "+tutorial20a +tutorial20a1", {"table01"}, 34},
    {2, "+tutorial20a2 -tutorial20a1", {"table02"}, 35},
    {2, "+tutorial20a3 -tutorial20a2", {"table03"}, 36},
    {2, "+tutorial20a4 -tutorial20a3", {"client_place01"}, 37},
    {2, "+tutorial20a5 -tutorial20a4", {"client_place02"}, 38},
    {2, "+tutorial20a6 -tutorial20a5", {"client_place03"}, 39},
    {2, "+tutorial20a7 -tutorial20a6", {"client_sit_place02"}, 40},
    {2, "+tutorial20a8 -tutorial20a7", {"client_sit_place01"}, 41},
    {2, "+tutorial21a -tutorial20a8 -tutorial20a", {}, 46},
    {0, "+tutorial22", {}, 47},
    {6, "+tutorial23 -tutorial22 -tutorial21a", {}, 48},
    {11, "+tutorial24 -tutorial23", {}, 49},
    {11, "-tutorial24", {}, 50},
};

TEST_F(TutorialTest, TheFirstLevelsScriptWalksThroughItsLessons)
{
    // Passing true starts the main script; the skip button shows, rule 0 has already fired, and
    // four actions are held from the start.
    tutorial_.StartForLevel(true);
    ASSERT_TRUE(tutorial_.IsRunning());
    EXPECT_TRUE(hud_.skipShown);
    EXPECT_EQ(tutorial_.GetIndex(), 1);
    EXPECT_EQ(tutorial_.GetForbidden(), (std::set<int>{1, 3, 4, 6}));
    EXPECT_TRUE(tutorial_.GetClickable().empty());
    // Checked through the free function that the game calls, not through the script object, so the
    // port reaches the running script.
    EXPECT_FALSE(TutorialAllowsObject("table01"));

    for (const WalkStep& step : kMainWalk) {
        // Each failure names the event and the rule it was applied at, since the same event number
        // repeats through the table.
        SCOPED_TRACE("event " + std::to_string(step.event) + " at rule " + std::to_string(tutorial_.GetIndex()));
        // The game reports through the port.
        if (step.event == kFade)
            ASSERT_TRUE(FramesUntilNextRule());
        else
            ApplyTutorialRule(step.event);
        EXPECT_EQ(hud_.Take(), step.messages);
        EXPECT_EQ(tutorial_.GetClickable(), step.clickable);
        // An ended script's index is not compared; 50 stands for it, matching the last row.
        EXPECT_EQ(tutorial_.IsRunning() ? tutorial_.GetIndex() : 50, step.next);
        if (step.next == 8) {
            EXPECT_EQ(tutorial_.GetForbidden(), (std::set<int>{1, 2, 5, 6})) << "work goes on, the dirt stays";
        }
        if (step.next == 15) {
            EXPECT_EQ(tutorial_.GetForbidden(), (std::set<int>{1, 6})) << "once cleaned, tables tidy up again";
        }
    }
    EXPECT_FALSE(tutorial_.IsRunning());
    // Two rush resets and one scene reset come from the single restart of the lesson between rules
    // 37 and 34.
    EXPECT_EQ(level_.rushResets, 2);
    EXPECT_EQ(level_.sceneResets, 1);
    EXPECT_EQ(level_.pieces, std::vector<int>{4});
    EXPECT_EQ(level_.piecesDisabled, 1);
    EXPECT_FALSE(hud_.skipShown);
}

// The index is checked before each step, so this returns the first time the script reaches the
// rule. If the table runs out first, the ASSERT fails, and a fatal failure in a helper only leaves
// the helper.
void TutorialTest::WalkMainScriptTo(int index)
{
    tutorial_.StartForLevel(true);
    for (const WalkStep& step : kMainWalk) {
        if (tutorial_.GetIndex() == index)
            return;
        if (step.event == kFade)
            ASSERT_TRUE(FramesUntilNextRule());
        else
            tutorial_.ApplyRule(step.event);
    }
    ASSERT_EQ(tutorial_.GetIndex(), index);
}

TEST_F(TutorialTest, ThePointerCurtainFadesOverOneSecondEachWay)
{
    // At 43 the next row is a fade, so the frames below lower the curtain until rule 44.
    WalkMainScriptTo(43);
    ASSERT_TRUE(FramesUntilNextRule(200));
    // At 0.01 s per frame, 100 to 102 alpha values mean about one second of fading.
    ASSERT_GE(hud_.alphas.size(), 100u);
    EXPECT_LE(hud_.alphas.size(), 102u) << "about one second of frames";
    EXPECT_FLOAT_EQ(hud_.alphas.front(), 0.0f);
    EXPECT_FLOAT_EQ(hud_.alphas.back(), 1.0f) << "the curtain stays closed after fading out";
    // A rising alpha midway shows the curtain fading in from 0 to 1.
    EXPECT_LT(hud_.alphas[50], hud_.alphas[60]);

    hud_.alphas.clear();
    // The dialog-closed event starts the way back up, but the pointer is released only once the
    // frames move the script on; it then lands on 34, where the lesson starts over.
    tutorial_.ApplyRule(kTutorialDialogClosed);
    EXPECT_FALSE(hud_.released);
    ASSERT_TRUE(FramesUntilNextRule(200));
    EXPECT_TRUE(hud_.released);
    EXPECT_FLOAT_EQ(hud_.alphas.front(), 1.0f);
    // Here the alpha falls, from 1.0 at the first frame.
    EXPECT_GT(hud_.alphas[50], hud_.alphas[60]);
    EXPECT_EQ(tutorial_.GetIndex(), 34);
}

TEST_F(TutorialTest, TheMainScriptHandsOutItsBonusKindsInOrderAndAgainWhenTheSceneIsReset)
{
    tutorial_.StartForLevel(true);
    std::vector<int> kinds;
    for (int i = 0; i < 7; ++i)
        kinds.push_back(tutorial_.NextBonusKind());
    // The main script deals six kinds in a fixed row and -1 once the row is used up.
    EXPECT_EQ(kinds, (std::vector<int>{0, 2, 2, 1, 2, 0, -1}));

    // A broken chain empties the row: the lesson's second try deals the same pieces.
    tutorial_.ResetScene();
    EXPECT_EQ(level_.sceneResets, 1);
    EXPECT_EQ(tutorial_.NextBonusKind(), 0);
    EXPECT_EQ(tutorial_.NextBonusKind(), 2);
}

TEST_F(TutorialTest, OnlyTheFirstLevelRunsTheMainScript)
{
    tutorial_.StartForLevel(false);
    EXPECT_FALSE(tutorial_.IsRunning());
    EXPECT_FALSE(hud_.skipShown);

    DebugSettings().NoTutorial = true;
    tutorial_.StartForLevel(true);
    // Cleared again before the checks, so a failed expectation cannot leave tutorials off for
    // later tests.
    DebugSettings().NoTutorial = false;
    EXPECT_FALSE(tutorial_.IsRunning()) << "the developer switch keeps tutorials off";
}

TEST_F(TutorialTest, ABonusTutorialHoldsTheGameUntilItsDialogIsClosed)
{
    const std::pair<int, const char*> kinds[] = {
        {0, "tutorial_bonus_coin"}, {1, "tutorial_bonus_happy"}, {3, "tutorial_bonus_speed"}, {4, "tutorial_bonus_ice"}};
    for (const auto& [kind, message] : kinds) {
        SCOPED_TRACE(message);
        // Each pass starts its tutorial after the previous one was closed, so the loop also checks
        // that one bonus tutorial can follow another.
        tutorial_.StartBonusTutorial(kind);
        EXPECT_EQ(hud_.Take(), std::string("+") + message);
        for (int action = 1; action <= 7; ++action)
            EXPECT_FALSE(tutorial_.IsActionAllowed(action)) << action;
        EXPECT_TRUE(TutorialForbids(kTutorialActionRun)) << "the game clock hears it";

        // The tutorial dialog's button is how the player closes it.
        ASSERT_TRUE(TCTutorialDialog::onClosed);
        // Calling the dialog's callback ends the bonus tutorial, closes its message and frees all
        // actions again.
        TCTutorialDialog::onClosed();
        EXPECT_EQ(hud_.Take(), std::string("-") + message);
        EXPECT_FALSE(tutorial_.IsRunning());
        EXPECT_TRUE(AllAllowed());
    }
}

TEST_F(TutorialTest, KindsWithoutABonusTutorialChangeNothing)
{
    tutorial_.StartForLevel(true);
    // Kinds without a bonus tutorial, including negative and large ones, leave the running main
    // script and its index as they were.
    for (int kind : {-1, 2, 5, 100})
        tutorial_.StartBonusTutorial(kind);
    EXPECT_TRUE(tutorial_.IsRunning());
    EXPECT_EQ(tutorial_.GetIndex(), 1);
}

// Rules of the lesson that starts over: the curtain falling, down behind "tutorial21b", rising.
class TutorialCurtainTest : public TutorialTest, public ::testing::WithParamInterface<int> {};

TEST_P(TutorialCurtainTest, StoppingBehindTheCurtainLiftsIt)
{
    // The parameter is a rule of the curtain sequence: 43 falling, 44 down behind "tutorial21b",
    // 45 rising.
    WalkMainScriptTo(GetParam());
    // Thirty frames are enough for the curtain to start drawing at each of the three rules.
    for (int i = 0; i < 30; ++i)
        Frame();
    ASSERT_FALSE(hud_.alphas.empty()) << "the curtain is on screen";
    // Cleared first so only the Stop below can set it.
    hud_.released = false;
    tutorial_.Stop();
    EXPECT_TRUE(hud_.released);
    hud_.alphas.clear();
    for (int i = 0; i < 200; ++i)
        Frame();
    EXPECT_TRUE(hud_.alphas.empty()) << "nothing lowers it again";
}

INSTANTIATE_TEST_SUITE_P(FallingDownRising, TutorialCurtainTest, ::testing::Values(43, 44, 45));

TEST_F(TutorialTest, StoppingHidesTheTutorialAndKeepsThePiecesOff)
{
    tutorial_.StartForLevel(true);
    // One event moves the script off its first rule, so Stop is checked partway through the
    // script.
    tutorial_.ApplyRule(kTutorialClientSpawned);
    tutorial_.Stop();
    EXPECT_FALSE(tutorial_.IsRunning());
    EXPECT_TRUE(hud_.messagesHidden);
    EXPECT_FALSE(hud_.skipShown);
    EXPECT_EQ(level_.piecesDisabled, 1);
    EXPECT_TRUE(AllAllowed());
}

} // namespace
