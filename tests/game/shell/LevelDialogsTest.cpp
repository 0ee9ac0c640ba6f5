/*
 * Tests of the dialogs around a career day: the briefing before it, the result dialog after it and
 * the awards shown on that dialog. Each test builds the shipped game over quick days 2, 58 and 59
 * for a player whose newest day is 2. The helpers are meant to be called in order: Play loads a
 * day and closes its briefing, EndDay ends it with a chosen amount of money, and WaitForResult
 * steps the game until the result is recorded. Only after that do the result dialog's buttons act.
 */
#include "QuickLevel.h"
#include "ShippedGame.h"
#include "engine/core/TCDebugSettings.h"
#include "game/shell/ShellControls.h"
#include "game/shell/TCBoard_Briefing.h"
#include "game/shell/TCBoard_Career.h"
#include "game/shell/TCBoard_Debriefing.h"
#include "game/shell/TCBoard_Upgrade.h"
#include "game/shell/TCShellScreens.h"
#include "game/sim/TCBoard_Game.h"
#include "game/sim/TCBoard_Game3.h"
#include "game/sim/TCLevelGoals.h"

namespace {

using fixtures::Game;

// The shipped content whose days 2, 58 and 59 end at once, with a player whose newest day is 2.
class LevelDialogs : public fixtures::ShippedContent {
protected:
    void SetUp() override
    {
        ShippedContent::SetUp();
        // The quick days are built from the data folder beside NUBRA_TEST_DATA, and
        // VELMIRA_DATA_ROOT is pointed at that root before the game is created.
        content_ = std::make_unique<QuickLevelContent>(std::string(std::getenv("NUBRA_TEST_DATA")) + "/../data",
                                                       std::initializer_list<int>{2, 58, 59});
        setenv("VELMIRA_DATA_ROOT", content_->Root().c_str(), 1);
        game_ = std::make_unique<Game>();
        ASSERT_TRUE(TheProfileStore().CreateProfile(L"Ada"));
        // Setting highestLevel to 2 makes day 2 the newest day, so winning it raises highestLevel
        // to 3 and opens the shop.
        TheProfileStore().CurrentProfile().highestLevel = 2;
    }
    void TearDown() override
    {
        game_.reset();
        content_.reset();
        ShippedContent::TearDown();
    }

    TCBoard_Game3& Board() { return *game_->GetGameBoard(); }
    TCBoard_Briefing& Briefing() { return *game_->GetLevelScreens()->GetBriefing(); }
    TCBoard_Debriefing& Debriefing(bool fail) { return *game_->GetLevelScreens()->GetDebriefing(fail); }
    TCCandyWidget& Control(const TCCandyWidget& dialog, const char* name)
    {
        // A missing control throws with its name, so the test fails with a clear message instead
        // of dereferencing null.
        TCCandyWidget* control = FindBelow(&dialog, name);
        if (!control)
            throw std::runtime_error(std::string("no control ") + name);
        return *control;
    }
    void Steps(int count)
    {
        for (int i = 0; i < count; ++i)
            game_->widgetManager->UpdateFrame();
    }
    // The day loaded from the career map, its briefing closed.
    void Play(int level)
    {
        game_->GetCareer()->StartCareerLevel(level);
        BeginLoadedDay(level);
    }
    void BeginLoadedDay(int level)
    {
        // BeginLoadedDay is also used alone when the game started the day itself. It checks that
        // the day is running, that it is the expected level and that its briefing is shown, then
        // closes the briefing and expects no pause to remain.
        game_->WaitForLevelLoading();
        Board().OnLevelLoaded();
        ASSERT_TRUE(Board().IsRunning());
        ASSERT_EQ(Board().GetLevel(), level);
        ASSERT_TRUE(Briefing().visible);
        game_->ClickOn(&Control(Briefing(), "start"));
        ASSERT_EQ(Board().GetPauseCount(), 0);
    }
    // Plays the day out with that money; the result dialog comes at once, the result 2 s later.
    void EndDay(int money)
    {
        // One step after the money is added is enough for the result dialog to appear; the result
        // itself still waits.
        Board().AddMoney(money);
        Steps(1);
    }
    // A won newest day offers the shop first, announced by a box that the player closes; the
    // player leaves the shop as it comes.
    void WaitForResult()
    {
        // The click lands at (512, 452). It stays in the game's actions only for these steps and
        // is cleared afterwards, so later steps make no clicks.
        game_->actions = {[this] { game_->Click(312 + 120 + 80, 264 + 188); }};
        // 420 steps outlast the wait for the result. A shop that opens during them is hidden on
        // the same step.
        for (int i = 0; i < 420; ++i) {
            Steps(1);
            if (game_->GetUpgradeShop()->visible)
                game_->GetUpgradeShop()->Hide();
        }
        game_->actions.clear();
    }

    std::unique_ptr<QuickLevelContent> content_;
    std::unique_ptr<Game> game_;
};

TEST_F(LevelDialogs, TheBriefingHoldsOnePauseWhileShownAndNamesTheDaysGoals)
{
    game_->GetCareer()->StartCareerLevel(2);
    game_->WaitForLevelLoading();
    Board().OnLevelLoaded();
    ASSERT_TRUE(Briefing().visible);
    EXPECT_EQ(Board().GetPauseCount(), 1);
    // Show and Hide are each called a second time to check that the pause count does not add up or
    // drop below zero.
    Briefing().Show();
    EXPECT_EQ(Board().GetPauseCount(), 1) << "shown again, still one pause";
    const TCLocalization& texts = game_->GetLocalization();
    EXPECT_EQ(Control(Briefing(), "goal_text").AsText()->GetLabel(), texts.GetText("mn04_goal"));
    EXPECT_EQ(Control(Briefing(), "level_intro_text").AsText()->GetLabel(), texts.GetText("breif_text_l02"));
    EXPECT_EQ(game_->GetTextVar("cafe"), L"1");
    EXPECT_EQ(game_->GetTextVar("currentday"), L"2");
    game_->ClickOn(&Control(Briefing(), "start"));
    EXPECT_FALSE(Briefing().visible);
    EXPECT_EQ(Board().GetPauseCount(), 0);
    Briefing().Hide();
    EXPECT_EQ(Board().GetPauseCount(), 0) << "hidden again, no stray resume";

    // Survival speaks of the endless day.
    game_->StartLevel(1, true);
    game_->WaitForLevelLoading();
    Board().OnLevelLoaded();
    ASSERT_TRUE(Briefing().visible);
    EXPECT_EQ(Control(Briefing(), "goal_text").AsText()->GetLabel(), texts.GetText("mn04_endless_goal"));
    EXPECT_EQ(Control(Briefing(), "settings_text").AsText()->GetLabel(), texts.GetText("mn04_endless_ready"));
    EXPECT_EQ(Control(Briefing(), "level_intro_text").AsText()->GetLabel(), texts.GetText("ebreif_text_l01"));
}

TEST_F(LevelDialogs, TheResultDialogWaitsForTheResultThenGoesOnToTheNextDay)
{
    Play(2);
    // Money equal to the goal wins the day, so the non-failed dialog is the one shown.
    EndDay(Board().GetGoal());
    TCBoard_Debriefing& won = Debriefing(false);
    ASSERT_TRUE(won.visible);
    EXPECT_FALSE(won.IsResultRecorded());
    // Before the result is recorded, both buttons leave the dialog open and the profile stays at
    // day 2.
    for (const char* button : {"start", "menu"}) {
        game_->ClickOn(&Control(won, button));
        EXPECT_TRUE(won.visible) << button << " waits for the result";
    }
    EXPECT_EQ(TheProfileStore().CurrentProfile().highestLevel, 2);

    WaitForResult();
    ASSERT_TRUE(won.IsResultRecorded());
    const TCPlayerProfile& profile = TheProfileStore().CurrentProfile();
    EXPECT_EQ(profile.highestLevel, 3);
    // The best score for day 2 is exactly the money the day ended with.
    EXPECT_EQ(profile.bestScore[2], Board().GetGoal());
    EXPECT_TRUE(PrefWritten());

    game_->ClickOn(&Control(won, "start"));
    EXPECT_FALSE(won.visible);
    game_->WaitForLevelLoading();
    Board().OnLevelLoaded();
    EXPECT_EQ(Board().GetLevel(), 3);
    EXPECT_EQ(game_->GetCareer()->GetSelectedLevel(), 3);
}

TEST_F(LevelDialogs, ADayTheDevelopersSwitchStartsGoesOnToTheNextDayWhenWon)
{
    // The game is rebuilt with these debug settings so that it starts day 2 without the menu. The
    // settings are set back as soon as it has been created.
    game_.reset();
    TCDebugSettings& settings = DebugSettings();
    settings.NoMainMenu = true;
    settings.DbgScene = 2;
    game_ = std::make_unique<Game>(false);
    settings.NoMainMenu = false;
    settings.DbgScene = 1;
    BeginLoadedDay(2);
    EndDay(Board().GetGoal());
    WaitForResult();
    ASSERT_TRUE(Debriefing(false).IsResultRecorded());

    game_->ClickOn(&Control(Debriefing(false), "start"));
    // The next day follows directly, without going through the menu.
    EXPECT_FALSE(game_->GetMainMenu()->visible);
    game_->WaitForLevelLoading();
    Board().OnLevelLoaded();
    EXPECT_EQ(Board().GetLevel(), 3);
}

TEST_F(LevelDialogs, AFailedDayIsPlayedAgainFromEitherButton)
{
    for (const char* button : {"replay", "start"}) {
        SCOPED_TRACE(button);
        Play(2);
        EndDay(0);
        TCBoard_Debriefing& fail = Debriefing(true);
        ASSERT_TRUE(fail.visible);
        EXPECT_FALSE(Debriefing(false).visible);
        WaitForResult();
        ASSERT_TRUE(fail.IsResultRecorded());
        EXPECT_EQ(TheProfileStore().CurrentProfile().highestLevel, 2);
        // The hidden "start" of the layout acts as "replay" does.
        fail.OnButtonClick(reinterpret_cast<intptr_t>(&Control(fail, button)));
        EXPECT_FALSE(fail.visible);
        game_->WaitForLevelLoading();
        Board().OnLevelLoaded();
        EXPECT_EQ(Board().GetLevel(), 2) << "the same day, not the locked next one";
        game_->ClickOn(&Control(Briefing(), "start"));
        // Aborting the replayed day lets the next button's pass start again from Play(2).
        Board().AbortLevel();
    }
}

TEST_F(LevelDialogs, MenuLeavesTheDayForTheCareerMap)
{
    // The book is turned to the career page before the day, which is where "menu" is expected to
    // return.
    game_->GetMainMenu()->TurnToPage(game_->GetCareer(), false, TCBoard_MainMenu::kTurnToCareer);
    Play(2);
    EndDay(Board().GetGoal());
    WaitForResult();
    game_->ClickOn(&Control(Debriefing(false), "menu"));
    EXPECT_FALSE(Debriefing(false).visible);
    EXPECT_FALSE(game_->GetBoardWidget()->visible);
    EXPECT_FALSE(Board().IsRunning());
    EXPECT_TRUE(game_->GetMainMenu()->visible);
    EXPECT_FALSE(game_->GetMainMenu()->GetMainPage()->visible);
    EXPECT_TRUE(game_->GetCareer()->visible) << "the book opens on the map with the day's result";
    EXPECT_EQ(game_->GetCareer()->GetSelectedLevel(), 2);
}

TEST_F(LevelDialogs, AfterTheCareersLastDayTheMenuFollowsWithNoDayChosen)
{
    struct Case {
        int level, next;
    } cases[] = {{58, 59}, {59, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        // Each case makes its own day the newest, so winning it advances highestLevel.
        TheProfileStore().CurrentProfile().highestLevel = c.level;
        Play(c.level);
        EndDay(Board().GetGoal());
        WaitForResult();
        game_->ClickOn(&Control(Debriefing(false), "start"));
        if (c.next == 0) {
            // The career's closing strip comes first; the menu follows when it is closed.
            TCCandyWidget* strip = game_->GetBoardWidget()->FindChild("comix");
            ASSERT_TRUE(strip && strip->visible);
            EXPECT_FALSE(game_->GetMainMenu()->visible);
            game_->ClickOn(strip->FindChild("continue"));
            EXPECT_TRUE(game_->GetMainMenu()->visible);
            EXPECT_EQ(game_->GetCareer()->GetSelectedLevel(), 0);
            // Winning day 59 raises highestLevel to 60.
            EXPECT_EQ(TheProfileStore().CurrentProfile().highestLevel, 60);
        } else {
            game_->WaitForLevelLoading();
            Board().OnLevelLoaded();
            EXPECT_EQ(Board().GetLevel(), c.next);
        }
    }
}

TEST_F(LevelDialogs, AwardsComeOneASecondAfterTwoSecondsAndNameThemselvesOnHover)
{
    Play(2);
    std::vector<std::string> sounds;
    TCBoard_Debriefing& won = Debriefing(false);
    won.playSound = [&sounds](const std::string& name) { sounds.push_back(name); };
    // Goal but not expert money: happy guests, clean staff and the day's (no) tasks.
    EndDay(Board().GetGoal());
    // A day won at the goal but below expert money earns three awards.
    ASSERT_EQ(won.GetAwardCount(), 3);
    // The step counts add up: no award is shown at 190 steps, the first appears by 210, the second
    // by 310 and the third by 410, and the count is still 3 at 710. Each award plays exactly one
    // sound.
    const std::pair<int, int> shownAfter[] = {{190, 0}, {20, 1}, {80, 1}, {20, 2}, {100, 3}, {300, 3}};
    for (auto [steps, shown] : shownAfter) {
        Steps(steps);
        EXPECT_EQ(won.GetAwardsShown(), shown);
        EXPECT_EQ(sounds.size(), size_t(shown));
    }
    EXPECT_EQ(sounds.front(), "debriefing_awards");
    TCCandyWidget& happy = Control(won, "award_icon_0");
    EXPECT_TRUE(happy.visible);
    EXPECT_FALSE(Control(won, "award_icon_2").visible) << "no expert money";
    happy.MouseEnter();
    EXPECT_EQ(Control(won, "label_achiev").AsText()->GetLabel(), game_->GetLocalization().GetText("ach_title_0"));
    // Leaving the icon clears both labels, the title and its description.
    happy.MouseLeave();
    EXPECT_EQ(Control(won, "label_achiev").AsText()->GetLabel(), L"");
    EXPECT_EQ(Control(won, "label_achiev_about").AsText()->GetLabel(), L"");
}

} // namespace
