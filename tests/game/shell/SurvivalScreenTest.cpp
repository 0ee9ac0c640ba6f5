/*
 * Checks the survival page of the menu book and the survival day it starts, on the shipped
 * content. OpenSurvival builds a player at a given career level and opens the page. BeginSurvival
 * starts a survival day of the first cafe and returns its display. Steps and PlayUntilFinished
 * move the game on frame by frame, which lets the tests time the display's splashes by frame
 * counts. The tests read which cafes are enabled and chosen, follow the clicks into a level, and
 * check where a finished day leads.
 */
#include "game/shell/TCBoard_Survival.h"

#include <algorithm>

#include "ShippedGame.h"
#include "game/shell/ShellControls.h"
#include "game/shell/TCBoard_HiScores.h"
#include "game/shell/TCBoard_Menu.h"
#include "engine/ui/TCText.h"
#include "game/sim/TBoard_Hud.h"
#include "game/sim/TCBoard_Game.h"

namespace {

using fixtures::Game;
using SurvivalScreen = fixtures::ShippedContent;

// Looks a control up anywhere below root. A miss is recorded as a failure under its name but still
// returned as null, so callers that dereference the result depend on the control existing.
TCCandyWidget* Control(TCCandyWidget* root, const std::string& name)
{
    TCCandyWidget* found = FindBelow(root, name);
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// A player whose career has reached that level, on the survival page.
TCBoard_Survival& OpenSurvival(Game& game, int highestLevel)
{
    // EXPECT is used rather than ASSERT because a gtest ASSERT can only be used in a function
    // returning void, and this helper returns a reference.
    EXPECT_TRUE(TheProfileStore().CreateProfile(L"Ada"));
    // highestLevel alone decides which cafes the page opens in the cases below.
    TheProfileStore().CurrentProfile().highestLevel = highestLevel;
    TCBoard_MainMenu& menu = *game.GetMainMenu();
    menu.TurnToPage(nullptr, true, TCBoard_MainMenu::kTurnToMain);
    game.ClickOn(menu.GetMainPage()->FindChild("survival"));
    return *game.GetSurvival();
}

TEST_F(SurvivalScreen, CafesOpenWithTheCareerAndAClosedChoiceFallsBackToTheFirst)
{
    struct Case {
        int highest;
        std::vector<bool> open;
        int chosenAfterThird; // after clicking the third cafe
    } cases[] = {{1, {true, false, false}, 1}, {16, {true, true, false}, 1}, {36, {true, true, true}, 3}};
    for (const Case& c : cases) {
        Game game;
        TCBoard_Survival& survival = OpenSurvival(game, c.highest);
        ASSERT_TRUE(survival.visible) << c.highest;
        for (int cafe = 1; cafe <= 3; ++cafe) {
            const std::string prefix = "cafe" + std::to_string(cafe);
            // For each cafe, both the big button and the small photo must be enabled exactly when
            // the case marks the cafe open.
            EXPECT_EQ(!Control(&survival, prefix + "_button")->disabled, c.open[size_t(cafe - 1)]) << c.highest;
            EXPECT_EQ(!Control(&survival, prefix + "_small_photo")->disabled, c.open[size_t(cafe - 1)]) << c.highest;
        }
        game.ClickOn(Control(&survival, "cafe3_small_photo"));
        EXPECT_EQ(survival.GetChosenCafe(), c.chosenAfterThird) << c.highest;
        // A choice the player may no longer make is dropped at the next refresh.
        survival.ChooseCafe(2);
        EXPECT_EQ(survival.GetChosenCafe(), c.open[1] ? 2 : 1) << c.highest;
        // Only the chosen cafe shows its photo, heading and description, and all three parts of
        // every cafe are checked against that choice.
        for (int cafe = 1; cafe <= 3; ++cafe)
            for (const char* part : {"_photo", "_head", "_desc"}) {
                const std::string name = "cafe" + std::to_string(cafe) + part;
                EXPECT_EQ(Control(&survival, name)->visible, cafe == survival.GetChosenCafe()) << name;
            }
    }
}

TEST_F(SurvivalScreen, IsAPageOfTheMenuBookThatLeadsBackOrIntoTheChosenCafe)
{
    Game game;
    TCBoard_Survival& survival = OpenSurvival(game, 40);
    TCBoard_MainMenu& menu = *game.GetMainMenu();
    // The menu reports the survival page as its current page, and the main page is hidden under
    // it.
    EXPECT_EQ(menu.GetPage(), &survival);
    EXPECT_FALSE(menu.GetMainPage()->visible);

    // Cancel returns to the main page without starting a level.
    game.ClickOn(Control(&survival, "cancel_button"));
    EXPECT_FALSE(survival.visible);
    EXPECT_TRUE(menu.GetMainPage()->visible);
    EXPECT_FALSE(game.GetGameBoard()->IsLoading()) << "nothing started";

    game.ClickOn(menu.GetMainPage()->FindChild("survival"));
    // At level 40, cafe 3 is open, so play starts level 3 in survival behind the load screen.
    game.ClickOn(Control(&survival, "cafe3_button"));
    game.ClickOn(Control(&survival, "play_button"));
    EXPECT_FALSE(survival.visible);
    EXPECT_FALSE(menu.visible);
    EXPECT_TRUE(game.GetLoadScreen()->visible);
    game.FinishLevelLoad();
    TCBoard_Game3& board = *game.GetGameBoard();
    EXPECT_TRUE(board.IsRunning());
    EXPECT_TRUE(board.IsSurvival());
    EXPECT_EQ(board.GetLevel(), 3) << "survival levels are numbered by their cafe";
    EXPECT_EQ(menu.GetPage(), nullptr) << "the book is back on its main page for the menu's return";
}

// Plays the day with nobody serving until the cafe closes and its result is handled.
void PlayUntilFinished(Game& game)
{
    TCBoard_Game3& board = *game.GetGameBoard();
    // The loop is capped at 100*60*10 = 60,000 frames, so a day that never ends fails the assert
    // instead of hanging the run.
    for (int step = 0; step < 100 * 60 * 10 && !board.IsFinished(); ++step)
        game.widgetManager->UpdateFrame();
    ASSERT_TRUE(board.IsFinished());
}

TEST_F(SurvivalScreen, ADayWithTakingsEntersTheHiScoresAndOneWithoutLeadsBackToTheCafes)
{
    // The run with no takings must keep Ada out of the table GetHiScoreTable(true) returns and
    // bring the cafe page back. The run with 900 must list her. In both runs the profile must be
    // written.
    for (int takings : {0, 900}) {
        Game game;
        ASSERT_TRUE(TheProfileStore().CreateProfile(L"Ada"));
        game.StartLevel(1, true);
        game.BeginDay();
        game.GetGameBoard()->AddMoney(takings);
        PlayUntilFinished(game);
        EXPECT_FALSE(game.GetBoardWidget()->visible) << takings;
        EXPECT_TRUE(game.GetMenuBackground()->visible) << takings;
        const TCHiScoreTable& table = TheProfileStore().GetHiScoreTable(true);
        const bool listed = std::any_of(table.begin(), table.end(), [](const TCHiScoreRow& row) {
            return NameText(row.name) == L"Ada";
        });
        EXPECT_EQ(listed, takings > 0) << takings;
        EXPECT_EQ(game.GetSurvival()->visible, takings == 0) << "a day without takings makes no table";
        EXPECT_TRUE(PrefWritten()) << takings;
    }
}

// Runs count frames through the widget manager, with no check between them.
void Steps(Game& game, int count)
{
    for (int step = 0; step < count; ++step)
        game.widgetManager->UpdateFrame();
}

// A survival day of the first cafe under way, with its display.
TBoard_Hud& BeginSurvival(Game& game)
{
    EXPECT_TRUE(TheProfileStore().CreateProfile(L"Ada"));
    game.StartLevel(1, true);
    game.BeginDay();
    // The hud is cast and dereferenced without a null check, so it must be a TBoard_Hud.
    return *dynamic_cast<TBoard_Hud*>(game.GetGameBoard()->GetHud());
}

// The goal and expert splashes fade and are gone after two seconds, and come back whole.
TEST_F(SurvivalScreen, TheDisplaysSplashesLeaveAsTheirEffectSays)
{
    Game game;
    TBoard_Hud& hud = BeginSurvival(game);
    TCBoard_Game3& board = *game.GetGameBoard();
    const char* const names[] = {"goal_splash", "expert_splash"};
    // The second round shows that the splashes come back at full alpha after they have left.
    for (int round = 0; round < 2; ++round) {
        // A day done brings the goal splash.
        board.AddMoney(board.GetEventQueue().GetThreshold() - board.GetMoney());
        hud.ShowExpertSplash();
        for (const char* name : names) {
            EXPECT_TRUE(Control(&hud, name)->visible) << name;
            EXPECT_FLOAT_EQ(Control(&hud, name)->GetAlpha(), 1.0f) << name;
        }
        // After 150 frames both splashes are still up but below half alpha; 60 frames more and
        // both are hidden.
        Steps(game, 150);
        for (const char* name : names) {
            EXPECT_TRUE(Control(&hud, name)->visible) << name;
            EXPECT_LT(Control(&hud, name)->GetAlpha(), 0.5f) << name;
        }
        Steps(game, 60);
        for (const char* name : names)
            EXPECT_FALSE(Control(&hud, name)->visible) << name;
    }
}

// The happy bonus's smiles fly apart and fade, and are gone after two seconds, each time it comes.
TEST_F(SurvivalScreen, TheHappyBonusSmilesFlyApartAndGo)
{
    Game game;
    TBoard_Hud& hud = BeginSurvival(game);
    const char* const names[] = {"smile01", "smile02", "smile03"};
    for (int round = 0; round < 2; ++round) {
        hud.ShowSmiles();
        // After 150 frames every smile is still visible but fading, and the outer two have moved
        // to opposite sides.
        Steps(game, 150);
        for (const char* name : names) {
            EXPECT_TRUE(Control(&hud, name)->visible) << name;
            EXPECT_LT(Control(&hud, name)->GetAlpha(), 1.0f) << name;
        }
        EXPECT_LT(Control(&hud, "smile01")->GetOffset().x, 0) << "the left one goes left";
        EXPECT_GT(Control(&hud, "smile03")->GetOffset().x, 0) << "the right one goes right";
        Steps(game, 60);
        for (const char* name : names)
            EXPECT_FALSE(Control(&hud, name)->visible) << name;
    }
}

// The last life gone, the cafe closes under a splash that names the day and the takings and
// stays the two seconds until the scores come.
TEST_F(SurvivalScreen, TheCafeClosesUnderItsSplashWithTheDayAndTheTakings)
{
    Game game;
    TBoard_Hud& hud = BeginSurvival(game);
    TCBoard_Game3& board = *game.GetGameBoard();
    // Returns the text only while the control is visible in the tree. A missing or hidden control
    // yields an empty string, so it compares unequal to any caption.
    const auto shown = [&](const char* name) {
        TCCandyWidget* control = Control(&hud, name);
        return control && control->IsVisibleInTree() ? control->AsText()->GetDisplayedText() : std::wstring();
    };
    Steps(game, 1);
    EXPECT_EQ(shown("day"), L"Day 1") << "the survival clock";
    // After these two sums, 120 and 180, which total 300, the survival clock reads Day 3 on the
    // next frame.
    board.AddMoney(120);
    board.AddMoney(180);
    Steps(game, 1);
    EXPECT_EQ(shown("day"), L"Day 3");
    EXPECT_FALSE(Control(&hud, "surv_end_splash")->visible);
    // The loop runs kSurvivalLives + 1 times, calling LoseLife once beyond the life count.
    for (int life = 0; life <= TCBoard_Game3::kSurvivalLives; ++life)
        board.LoseLife();
    Steps(game, 1);
    // One frame later, the result text names the day and the 300 total.
    EXPECT_EQ(shown("result"), L"Day 3: $300 taken");
    // After 190 more frames the end splash is still in the tree and the board is not finished.
    // PlayUntilFinished then carries the day on to the scores.
    Steps(game, 190);
    EXPECT_TRUE(Control(&hud, "surv_end_splash")->IsVisibleInTree());
    EXPECT_FALSE(board.IsFinished());
    PlayUntilFinished(game);
    EXPECT_TRUE(game.GetHiScores()->IsVisibleInTree()) << "$300 makes the table";
    EXPECT_FALSE(Control(&hud, "surv_end_splash")->visible) << "gone with the display";
}

} // namespace
