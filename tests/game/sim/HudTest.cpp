/*
 * Tests of the hud display, each built from an XML layout and driven against a fake board,
 * checking which elements show after each call and Step(). The fixture builds the hud on screen
 * and finds elements by slash-separated paths. It also reads the clock's current image file and
 * counts the holders of each clock image. Most tests call Build, then StartLevelDisplay with
 * survival on or off, then ShowDisplay(true) before anything else, since the mode chosen there
 * decides which parts and clock images appear. FakeBoard supplies money, goal and progress from
 * plain fields and counts each callback the hud makes.
 */
#include "game/sim/TBoard_Hud.h"

#include <gtest/gtest.h>

#include <utility>

#include "SimFixtures.h"
#include "engine/core/TCLocalization.h"
#include "engine/core/TCTexture.h"
#include "engine/ui/TCText.h"
#include "engine/ui/UiFixture.h"
#include "game/sim/TCTutorialScript.h"

namespace {

// Getters return the public fields each test sets, and the three callbacks only count their calls,
// so a test can assert how often the hud asked the board for something.
class FakeBoard : public TCHudBoard {
public:
    int GetHudMoney() const override { return money; }
    int GetHudGoal() const override { return goal; }
    float GetHudProgress() const override { return progress; }
    void ClearGoalReached() override { ++goalCleared; }
    void OpenEscapeMenu() override { ++escapeMenus; }
    void OpenUpgradeShop() override { ++upgradeShops; }

    int money = 0;
    // Tests move money across this goal of 100 (120 above it, 90 below it) to switch the
    // right-hand display between goal and expert mode.
    int goal = 100;
    float progress = 0.0f;
    // Counts ClearGoalReached calls; the goal test expects exactly one per drop of money below the
    // goal, not one per frame.
    int goalCleared = 0;
    int escapeMenus = 0;
    int upgradeShops = 0;
};

// A display with every element it knows, nested the way the layout nests them.
const char* const kHud = R"(<ui>
<element name="hud" type="tcdialog" width="1024" height="768">
  <element name="right_part" type="tcdialog" visible="1">
    <element name="goal_bkg" type="tctext"/><element name="goal_value" type="tctext"/>
    <element name="goal_text" type="tctext"/><element name="money_goal_value" type="tctext"/>
    <element name="money_goal_value_ghost" type="tctext"/>
    <element name="expert_bkg" type="tctext"/><element name="expert_value" type="tctext"/>
    <element name="expert_text" type="tctext"/><element name="money_expert_value" type="tctext"/>
    <element name="money_expert_value_ghost" type="tctext"/>
  </element>
  <element name="left_part" type="tcdialog">
    <element name="menu_btn" type="tcbutton" visible="1"/>
    <element name="clock" type="tctext" visible="1"/>
  </element>
  <element name="left_survival_part" type="tcdialog">
    <element name="clock" type="tctext" visible="1"/>
    <element name="survival_life" type="tcdialog" visible="1">
      <element name="life_0" type="tctext"/><element name="life_1" type="tctext"/>
      <element name="life_2" type="tctext"/><element name="life_3" type="tctext"/>
    </element>
  </element>
  <element name="upgrade_back" type="tctext"/><element name="upgrade_btn" type="tcbutton"/>
  <element name="goal_splash" type="tctext"/><element name="expert_splash" type="tcdialog"><element name="stars" type="tcdialog"/></element>
  <element name="success_splash" type="tctext"/><element name="fail_splash" type="tctext"/>
  <element name="surv_end_splash" type="tctext"/>
  <element name="skip_tutorial_dlg" type="tcdialog"><element name="skip" type="tcbutton" visible="1"/></element>
  <element name="tutorial" type="tcdialog">
    <element name="tutorial1" type="tctutorial"/><element name="tutorial2" type="tctutorial"/>
  </element>
  <element name="tutor_reset_widget" type="tctext"/>
  <element name="freeze" type="tctext"/>
  <element name="globalclean" type="tctext"/>
  <element name="smile01" type="tctext"><texture id="normal" texture="pic" fps="100" count="3"/></element>
  <element name="achievments" type="tcdialog" visible="1">
    <element name="achiev_1" type="tcdialog">
      <element name="achiev_nm" type="tctext" visible="1"/><element name="achiev_pr" type="tctext" visible="1"/>
    </element>
    <element name="achiev_1_ghost" type="tcdialog">
      <element name="achiev_nm" type="tctext" visible="1"/><element name="achiev_pr" type="tctext" visible="1"/>
    </element>
    <element name="achiev_2" type="tcdialog">
      <element name="achiev_nm" type="tctext" visible="1"/><element name="achiev_pr" type="tctext" visible="1"/>
    </element>
  </element>
</element>
</ui>)";

// The five right_part elements expected shown in goal mode and hidden while the expert display is
// up; kExpertDisplay lists their expert counterparts, shown the other way round.
const char* const kGoalDisplay[] = {"goal_bkg", "goal_value", "goal_text", "money_goal_value",
                                    "money_goal_value_ghost"};
const char* const kExpertDisplay[] = {"expert_bkg", "expert_value", "expert_text", "money_expert_value",
                                      "money_expert_value_ghost"};

// Each test gets a fresh hud built from kHud unless it passes its own layout, plus a fake board
// whose fields it edits between steps.
class HudTest : public fixtures::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // Maps each clock image id to "<id>.png" in the fake table, so clock frames resolve to the
        // file names that ClockImage and images_.Holders compare against.
        for (const char* id : {"hud_watch00", "hud_watch01", "hud_watch02", "hud_upgrade_00", "hud_upgrade_01"})
            fake_.table.Add(id, std::string(id) + ".png");
    }
    TBoard_Hud* Build(const char* layout = kHud)
    {
        // The hud gets no parent, the fixture's engine and the fake board; the layout is read only
        // afterwards by Build.
        hud_ = OnScreen(new TBoard_Hud(nullptr, &engine_, &board_));
        hud_->Build(Xml(layout));
        return hud_;
    }
    // Walks one path segment at a time from the hud through FindChild and yields nullptr once a
    // segment is missing. For "right_part/goal_value" the first pass takes "right_part" and moves
    // start to 11. The second finds no slash, so substr takes the rest, "goal_value", and start
    // becomes size + 1, ending the loop.
    TCCandyWidget* Element(const std::string& path)
    {
        TCCandyWidget* widget = hud_;
        size_t start = 0;
        // Testing start <= size rather than < lets the final segment run even after start has
        // moved past the last slash.
        while (widget && start <= path.size()) {
            const size_t end = path.find('/', start);
            widget = widget->FindChild(path.substr(start, end - start));
            start = end == std::string::npos ? path.size() + 1 : end + 1;
        }
        return widget;
    }
    // A missing element counts as not shown, the same as a hidden one.
    bool Shown(const std::string& path)
    {
        TCCandyWidget* widget = Element(path);
        return widget && widget->visible;
    }
    // The file of the image the clock shows.
    std::string ClockImage(const char* part)
    {
        // The part must have a clock child, since Element's result is dereferenced directly.
        TCTexture* texture = Element(std::string(part) + "/clock")->GetTexture(0);
        const TCImageRef* frame = texture ? texture->GetCurrentFrame() : nullptr;
        // Yields an empty string when there is no texture, no current frame or no frame
        // description.
        return frame && frame->GetDesc() ? frame->GetDesc()->GetFile() : "";
    }

    simtest::ClockGuard clock_;
    FakeBoard board_;
    TBoard_Hud* hud_ = nullptr;
};

// The survival end splash hides the goal splash already shown, stays on through a step and goes
// only when EndLevelDisplay takes the level's display down.
TEST_F(HudTest, SurvivalsEndSplashReplacesTheDaysSplashesUntilTheDisplayLeaves)
{
    Build()->StartLevelDisplay(true);
    hud_->ShowDisplay(true);
    hud_->ShowGoalSplash();
    hud_->ShowSurvivalEnd();
    EXPECT_FALSE(Shown("goal_splash"));
    EXPECT_TRUE(Shown("surv_end_splash"));
    Step();
    EXPECT_TRUE(Shown("surv_end_splash"));
    hud_->EndLevelDisplay();
    EXPECT_FALSE(Shown("surv_end_splash"));
}

// With goal 100, money 120 turns the goal splash into the expert display after one step. Money 90
// brings the goal display back and clears the board's goal flag once. Money 130 with a new goal
// splash switches straight back without a step.
TEST_F(HudTest, TheGoalSplashGivesWayToTheExpertDisplayUntilMoneyFallsBelowTheGoal)
{
    Build()->StartLevelDisplay(false);
    hud_->ShowDisplay(true);
    for (const char* name : kGoalDisplay)
        EXPECT_TRUE(Shown("right_part/" + std::string(name))) << name;
    EXPECT_TRUE(Shown("left_part"));
    EXPECT_FALSE(Shown("left_survival_part"));

    board_.money = 120;
    hud_->ShowGoalSplash();
    EXPECT_TRUE(Shown("goal_splash"));
    Step();
    EXPECT_TRUE(hud_->IsExpertDisplayShown());
    for (const char* name : kExpertDisplay)
        EXPECT_TRUE(Shown("right_part/" + std::string(name))) << name;
    for (const char* name : kGoalDisplay)
        EXPECT_FALSE(Shown("right_part/" + std::string(name))) << name;
    EXPECT_EQ(board_.goalCleared, 0);

    board_.money = 90;
    Step();
    EXPECT_FALSE(hud_->IsExpertDisplayShown());
    EXPECT_TRUE(Shown("right_part/goal_value"));
    EXPECT_FALSE(Shown("right_part/expert_value"));
    EXPECT_EQ(board_.goalCleared, 1) << "so the board may show the splash again";
    // A further step below the goal must not clear the flag again; the clear happens only on the
    // switch back.
    Step();
    EXPECT_EQ(board_.goalCleared, 1);

    board_.money = 130;
    hud_->ShowGoalSplash();
    // Unlike the first time, no Step is needed here: the switch is expected at once from
    // ShowGoalSplash.
    EXPECT_TRUE(hud_->IsExpertDisplayShown());
}

// The stars nested inside expert_splash start hidden and are expected to show together with the
// splash.
TEST_F(HudTest, TheExpertSplashComesWithItsStars)
{
    Build()->StartLevelDisplay(false);
    hud_->ShowDisplay(true);
    EXPECT_FALSE(Shown("expert_splash/stars"));
    hud_->ShowExpertSplash();
    EXPECT_TRUE(Shown("expert_splash"));
    EXPECT_TRUE(Shown("expert_splash/stars"));
}

// In survival mode the survival left part replaces the normal one, and reaching the goal never
// swaps the goal display for the expert one.
TEST_F(HudTest, InSurvivalTheGoalDisplayStays)
{
    Build()->StartLevelDisplay(true);
    hud_->ShowDisplay(true);
    EXPECT_TRUE(Shown("left_survival_part"));
    EXPECT_FALSE(Shown("left_part"));
    hud_->ShowGoalSplash();
    EXPECT_FALSE(hud_->IsExpertDisplayShown());
    EXPECT_TRUE(Shown("right_part/goal_value"));
}

// The cases fit frame = floor(progress × (frames − 1)), clamped to [0, frames − 1], with −1 when
// there are no frames. For example, 0.5 of 5 frames gives floor(2.0) = 2, 0.99 gives floor(3.96) =
// 3, 1.5 and 1.0 clamp to 4, and −0.2 clamps to 0.
TEST_F(HudTest, TheClockFrameFollowsTheShareOfTheLevel)
{
    struct Case {
        float progress;
        int frames;
        int frame;
    };
    const Case cases[] = {{0.7f, 1, 0}, {0.0f, 5, 0}, {0.5f, 5, 2}, {1.0f, 5, 4}, {0.99f, 5, 3},
                          {1.5f, 5, 4}, {-0.2f, 5, 0}, {0.5f, 0, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(TBoard_Hud::ClockFrameFor(c.progress, c.frames), c.frame) << c.progress << " of " << c.frames;
}

// Goal mode takes its clock from the hud_watch images and holds them only while the display is
// shown. Survival holds hud_upgrade_01 as a fixed image, reports clock frame −1 and drops the
// watch images. Hiding the hud releases what survival held.
TEST_F(HudTest, EachModeShowsItsOwnClockFramesAndKeepsThemLoadedWhileShown)
{
    Build()->StartLevelDisplay(false);
    EXPECT_EQ(images_.Holders("hud_watch01.png"), 0);
    hud_->ShowDisplay(true);
    EXPECT_GT(images_.Holders("hud_watch01.png"), 0);
    EXPECT_EQ(images_.Holders("hud_upgrade_01.png"), 0);

    // With three watch frames, 0.6 × (3 − 1) = 1.2 gives frame 1 (hud_watch01), and 1.0 gives
    // frame 2 (hud_watch02).
    board_.progress = 0.6f;
    Step();
    EXPECT_EQ(hud_->GetClockFrame(), 1);
    EXPECT_EQ(ClockImage("left_part"), "hud_watch01.png");
    board_.progress = 1.0f;
    Step();
    EXPECT_EQ(ClockImage("left_part"), "hud_watch02.png");

    hud_->StartLevelDisplay(true);
    EXPECT_EQ(hud_->GetClockFrame(), -1);
    EXPECT_GT(images_.Holders("hud_upgrade_01.png"), 0) << "the survival list is locked in its place";
    EXPECT_EQ(images_.Holders("hud_watch00.png"), 0);
    Step();
    EXPECT_EQ(ClockImage("left_survival_part"), "hud_upgrade_01.png");

    hud_->SetVisible(false);
    EXPECT_EQ(images_.Holders("hud_upgrade_01.png"), 0);
}

// SetLives shows only life_<lives>, in any order and including life_0 for no lives.
// EndLevelDisplay hides all four and resets the count shown to zero.
TEST_F(HudTest, ExactlyOneLifeShows)
{
    Build()->StartLevelDisplay(true);
    for (int lives : {3, 2, 0, 1}) {
        hud_->SetLives(lives);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Shown("left_survival_part/survival_life/life_" + std::to_string(i)), i == lives)
                << lives << " lives, life_" << i;
    }
    hud_->EndLevelDisplay();
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(Shown("left_survival_part/survival_life/life_" + std::to_string(i)));
    EXPECT_EQ(hud_->GetLivesShown(), 0);
}

// Every splash, both side parts, both value displays and the three bonus indicators go down with
// the level.
TEST_F(HudTest, TheEndOfALevelTakesItsDisplayDown)
{
    Build()->StartLevelDisplay(false);
    hud_->ShowDisplay(true);
    hud_->ShowGoalSplash();
    hud_->ShowExpertSplash();
    auto showBonuses = [this] {
        hud_->ShowGlobalClean();
        hud_->ShowFreeze(30.0f);
        hud_->ShowSmiles();
    };
    showBonuses();
    hud_->EndLevelDisplay();
    for (const char* name : {"goal_splash", "expert_splash", "left_part", "left_survival_part", "right_part/goal_value",
                             "right_part/expert_value", "globalclean", "freeze", "smile01"})
        EXPECT_FALSE(Shown(name)) << name;
    EXPECT_FALSE(hud_->IsExpertDisplayShown());

    // Nor does a bonus of the last day come back with the next.
    showBonuses();
    hud_->StartLevelDisplay(true);
    for (const char* name : {"globalclean", "freeze", "smile01"})
        EXPECT_FALSE(Shown(name)) << name;
}

// Pressing is simulated by calling ButtonDepress on the dialog that owns the button, with the
// button widget's address as its id; upgrade_btn sits directly under the hud, so the hud's own
// handler takes it.
TEST_F(HudTest, ButtonsOpenTheMenuAndTheShopAndSkipTheTutorial)
{
    Build();
    auto press = [this](const std::string& dialog, const std::string& button) {
        Element(dialog)->AsDialog()->ButtonDepress(reinterpret_cast<intptr_t>(Element(dialog + "/" + button)));
    };
    press("left_part", "menu_btn");
    EXPECT_EQ(board_.escapeMenus, 1);
    hud_->ButtonDepress(reinterpret_cast<intptr_t>(Element("upgrade_btn")));
    EXPECT_EQ(board_.upgradeShops, 1);

    // The tutorial script comes from the fixture and is tied to this hud only between the two
    // SetHud calls. Reset at the end undoes what this test started on it.
    TCTutorialScript& tutorial = GetTutorial();
    tutorial.SetHud(hud_);
    tutorial.StartForLevel(true);
    ASSERT_TRUE(tutorial.IsRunning());
    EXPECT_TRUE(Shown("skip_tutorial_dlg"));
    tutorial.ApplyRule(kTutorialClientSpawned);
    EXPECT_TRUE(Shown("tutorial/tutorial1"));
    press("skip_tutorial_dlg", "skip");
    EXPECT_FALSE(tutorial.IsRunning());
    EXPECT_FALSE(Shown("skip_tutorial_dlg"));
    EXPECT_FALSE(Shown("tutorial/tutorial1"));
    tutorial.SetHud(nullptr);
    tutorial.Reset();
}

// Freeze lasts 0.05 s at 0.01 s a frame, so it must still show after four advanced frames (0.04 s)
// and be gone after six (0.06 s). The smile, whose texture has three frames at 100 fps, shows
// after one step and is hidden three steps later.
TEST_F(HudTest, IndicatorsHideWhenTheirTimeIsOver)
{
    Build()->StartLevelDisplay(false);
    hud_->ShowDisplay(true);
    hud_->ShowFreeze(0.05f);
    gFrameTime = 0.01f;
    for (int i = 0; i < 4; ++i) {
        AdvanceGameClock();
        Step();
    }
    EXPECT_TRUE(Shown("freeze"));
    for (int i = 0; i < 2; ++i) {
        AdvanceGameClock();
        Step();
    }
    EXPECT_FALSE(Shown("freeze"));

    hud_->ShowSmiles();
    Step();
    EXPECT_TRUE(Shown("smile01")) << "while its pictures play";
    Step(3);
    EXPECT_FALSE(Shown("smile01"));
}

// Entry names come from localization, with each ghost row named like its entry.
// RefreshAchievements shows an entry only for kinds with a task and shows the ghost row when a
// remaining count changes. The entries go once no task remains, while the ghost stays.
TEST_F(HudTest, TheAchievementPanelShowsTheTasksOfTheLevel)
{
    Build();
    for (const auto& [entry, task] : {std::pair{"achiev_1", "hud_task_coin"}, {"achiev_1_ghost", "hud_task_coin"},
                                      {"achiev_2", "hud_task_happy"}})
        EXPECT_EQ(Element("achievments/" + std::string(entry) + "/achiev_nm")->AsText()->GetLabel(),
                  engine_.GetLocalization().GetText(task))
            << "each task's name stands beside its count: " << entry;
    // Value-initialised, so every kind not set below has zero counts and is treated as having no
    // task.
    TCTaskCounts counts{};
    counts[0] = {3, 3};
    hud_->RefreshAchievements(counts);
    EXPECT_TRUE(Shown("achievments/achiev_1"));
    EXPECT_FALSE(Shown("achievments/achiev_2")) << "a kind without a task is left out";
    EXPECT_FALSE(Shown("achievments/achiev_1_ghost"));

    counts[0].remaining = 2;
    hud_->RefreshAchievements(counts);
    EXPECT_TRUE(Shown("achievments/achiev_1_ghost")) << "the counter moved";
    for (const char* entry : {"achiev_1", "achiev_1_ghost"})
        EXPECT_EQ(Element("achievments/" + std::string(entry) + "/achiev_pr")->AsText()->GetLabel(), L"2") << entry;

    counts[1] = {1, 0};
    hud_->RefreshAchievements(counts);
    EXPECT_TRUE(Shown("achievments/achiev_1")) << "one task left";
    EXPECT_TRUE(Shown("achievments/achiev_2")) << "a done task stays while others are left";
    counts[0].remaining = 0;
    hud_->RefreshAchievements(counts);
    EXPECT_FALSE(Shown("achievments/achiev_1")) << "every task done";
    EXPECT_FALSE(Shown("achievments/achiev_2"));
    EXPECT_TRUE(Shown("achievments/achiev_1_ghost")) << "the last count still rises";
}

// AddMiniGame puts the mini game first among the hud's children so it draws beneath everything
// else. The scene list is 1-based, starts with right_part, returns nullptr outside 1..size and
// never includes the mini game.
TEST_F(HudTest, TheDisplayDrawsOverTheMiniGameAndListsItsElements)
{
    Build();
    auto* miniGame = new TCDialog(hud_, &engine_);
    hud_->AddMiniGame(miniGame);
    EXPECT_EQ(hud_->children.front(), miniGame) << "everything else is brought in front of it";
    EXPECT_EQ(hud_->GetSceneListItem(1), Element("right_part"));
    EXPECT_NE(hud_->GetSceneListItem(hud_->GetSceneListSize()), nullptr);
    EXPECT_EQ(hud_->GetSceneListItem(0), nullptr);
    EXPECT_EQ(hud_->GetSceneListItem(hud_->GetSceneListSize() + 1), nullptr);
    for (int i = 1; i <= hud_->GetSceneListSize(); ++i)
        EXPECT_NE(hud_->GetSceneListItem(i), miniGame);
}

// With only the root element, every call must find nothing to change and still return, and the
// clock frame stays −1.
TEST_F(HudTest, AnAlmostEmptyLayoutTakesEveryCall)
{
    Build("<ui><element name='hud' type='tcdialog'/></ui>");
    hud_->ShowDisplay(true);
    hud_->StartLevelDisplay(true);
    hud_->SetLives(3);
    hud_->SetLives(7);
    hud_->ShowGoalSplash();
    hud_->ShowExpertSplash();
    hud_->ShowUpgradeButton(true);
    hud_->ShowGlobalClean();
    hud_->ShowFreeze(1.0f);
    hud_->ShowSmiles();
    hud_->RefreshAchievements({});
    hud_->ShowTutorialMessage("tutorial1", true);
    hud_->HideTutorialMessages();
    hud_->ShowSkipTutorial(true);
    hud_->SetPointerAlpha(0.5f);
    hud_->ReleasePointer();
    hud_->AddMiniGame(new TCDialog(hud_, &engine_));
    Step();
    hud_->EndLevelDisplay();
    EXPECT_EQ(hud_->GetClockFrame(), -1);
}

} // namespace
