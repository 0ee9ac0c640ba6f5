/*
 * Checks the career map board. It covers how a level result changes the current player's profile
 * and opens cafes, which days a page shows and enables with their badges, the mark over the chosen
 * day, replaying a won day, the leaf that turns between cafes, and the walk to the next day at the
 * end of the career. Most tests build a Game over the shipped content, make a fresh profile
 * through NewPlayer, and give the map a level-source lambda saying which level numbers exist.
 * Controls are looked up by name below the map. Profiles are compared as their encoded record
 * bytes, so a change to any field shows up.
 */
#include "game/shell/TCBoard_Career.h"

#include "ShippedGame.h"
#include "game/shell/ShellControls.h"
#include "game/shell/TCBoard_MainMenu.h"
#include "game/shell/TCPageTurn.h"
#include "game/sim/TCBoard_Game3.h"
#include "game/sim/TCLevelGoals.h"

namespace {

using fixtures::Game;
using CareerMap = fixtures::ShippedContent;

TCCandyWidget& Control(TCBoard_Career& career, const std::string& name)
{
    // Throws rather than handing back a reference to nothing, so a missing control fails the test
    // under its own name.
    TCCandyWidget* control = FindBelow(&career, name);
    if (!control)
        throw std::runtime_error("the career map has no " + name);
    return *control;
}

// The current player, new, with the career reached that far.
TCPlayerProfile& NewPlayer(int highest)
{
    // The new profile is expected to become the current one; only highestLevel is set, and
    // everything else stays as a new profile has it.
    EXPECT_TRUE(TheProfileStore().CreateProfile(L"Ada"));
    TCPlayerProfile& profile = TheProfileStore().CurrentProfile();
    profile.highestLevel = highest;
    return profile;
}

std::vector<uint8_t> Bytes(const TCPlayerProfile& profile)
{
    std::vector<uint8_t> bytes(pref::kRecordSize);
    // The span has the fixed extent pref::kRecordSize, which matches the vector's size.
    EncodeProfile(profile, std::span<uint8_t, pref::kRecordSize>(bytes.data(), pref::kRecordSize));
    return bytes;
}

std::string DayName(const char* kind, int day)
{
    char name[32];
    // Builds names such as day_button_04, with the day padded to two digits; snprintf never writes
    // past the 32 bytes of name.
    std::snprintf(name, sizeof name, "%s_%02d", kind, day);
    return name;
}

TEST(CareerMapLayout, TheDayMarkCentresOverItsButtonSlightlyUpAndLeft)
{
    // A 40 by 30 button at 100,200 with a 20 by 20 mark: the mark's corner is centred at x
    // 100+20-10, then moved 2 left, giving 108; y is 200+15-10, then 4 up, giving 201.
    const Nubra::Point at = TCBoard_Career::DayMarkPosition({100, 200, 40, 30}, 20, 20);
    EXPECT_EQ(at.x, 100 - 10 + 20 - 2);
    EXPECT_EQ(at.y, 200 - 10 + 15 - 4);
}

TEST_F(CareerMap, ResultsMoveTheCareerOnlyForWonLevelsAndOpenTheNextCafe)
{
    struct Case {
        const char* what;
        int highest, level, result, money;
        int highestAfter, bestAfter;
        bool expertAfter, cafe2Open;
    };
    // Every case starts with a best of 100 on the level played.
    const Case cases[] = {
        {"the newest level of cafe 1 won", 15, 15, 1, 500, 16, 500, false, true},
        {"an older level won unlocks nothing", 20, 15, 1, 500, 20, 500, false, true},
        {"expert without a new best", 3, 3, 0, 50, 4, 100, true, false},
        {"goal missed", 3, 3, 2, 900, 3, 100, false, false},
        {"VIP lost", 3, 3, 3, 900, 3, 100, false, false},
    };
    // Rows are read as money, result and level fed to SetLevelResult, and each starts from a best
    // of 100. Winning level 15 as the newest day raises highestLevel to 16, stores 500 as the new
    // best and opens cafe 2. Result 0 with 50 still advances the career and sets expert but keeps
    // the best at 100. Results 2 and 3 leave everything unchanged.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game game;
        TCPlayerProfile& profile = NewPlayer(c.highest);
        profile.bestScore[size_t(c.level)] = 100;
        TCBoard_Career& career = *game.GetCareer();
        // A source that accepts every level keeps the next-day step from skipping days.
        career.SetLevelSource([](int) { return true; });
        const TCPlayerProfile before = profile;

        career.SetLevelResult(c.money, c.result, c.level);
        EXPECT_EQ(profile.highestLevel, c.highestAfter);
        EXPECT_EQ(profile.bestScore[size_t(c.level)], c.bestAfter);
        EXPECT_EQ(profile.expert[size_t(c.level)] != 0, c.expertAfter);
        EXPECT_EQ(!Control(career, "cafe2_button").disabled, c.cafe2Open);
        EXPECT_EQ(game.GetTextVar("debrief_money"), std::to_wstring(c.money));
        if (c.result >= 2) {
            // For results 2 and up the whole encoded record must match the copy taken before the
            // call, not just the fields checked above.
            EXPECT_EQ(Bytes(profile), Bytes(before)) << "the record is untouched";
        }
    }
}

TEST_F(CareerMap, RefusesLevelsOutsideTheCareerAndTakesTheAwardsOfTheDay)
{
    Game game;
    TCPlayerProfile& profile = NewPlayer(5);
    profile.bestScore[3] = 100;
    TCBoard_Career& career = *game.GetCareer();
    const TCPlayerProfile before = profile;
    // Levels 0, 60 and 99 are outside the career, so even these large wins leave the record
    // untouched.
    for (int level : {0, 60, 99})
        career.SetLevelResult(1000, 1, level);
    EXPECT_EQ(Bytes(profile), Bytes(before));

    LevelGoals().Start(); // both flags of a clean day hold
    // With the worker flag dropped, only the happy-clients award is counted for level 3.
    LevelGoals().ClearWorkerFlag();
    career.SetLevelResult(50, 1, 3);
    EXPECT_EQ(profile.bestScore[3], 100) << "less than the best";
    EXPECT_EQ(profile.achievements[3][TCLevelGoals::kHappyClients], 1) << "awards still count";
    EXPECT_EQ(profile.achievements[3][TCLevelGoals::kCleanWorkers], 0);
}

TEST_F(CareerMap, AWonDayOpensTheNextDayThatTheContentHas)
{
    Game game;
    TCPlayerProfile& profile = NewPlayer(3);
    TCBoard_Career& career = *game.GetCareer();
    // Only days up to 3, day 16 and day 36 exist, so the day after 3 is 16, and nothing follows
    // 36.
    career.SetLevelSource([](int level) { return level <= 3 || level == 16 || level == 36; });

    career.SetLevelResult(500, 1, 3);
    EXPECT_EQ(profile.highestLevel, 16) << "days 4-15 are not in the content";
    EXPECT_FALSE(Control(career, "cafe2_button").disabled);
    EXPECT_EQ(career.NextPlayableLevel(3), 16);
    EXPECT_EQ(career.NextPlayableLevel(36), 0) << "the content ends there";
    career.SetLevelResult(500, 1, 36);
    EXPECT_EQ(profile.highestLevel, 16) << "an unopened day won by a developer's jump changes nothing";
}

TEST_F(CareerMap, ThePageShowsTheCafesDaysTheirBadgesAndMarksTheChosenOne)
{
    Game game;
    TCPlayerProfile& profile = NewPlayer(4);
    profile.bestScore[1] = 50;
    profile.bestScore[2] = 100;
    profile.expert[2] = 1;
    profile.achievements[2][0] = 1;
    TCBoard_Career& career = *game.GetCareer();
    career.SetLevelSource([](int) { return true; });
    // Each test that opens the page calls Settle after turning to it and before looking at any
    // control.
    game.GetMainMenu()->TurnToPage(&career, false, TCBoard_MainMenu::kTurnToCareer);
    game.Settle();
    ASSERT_TRUE(career.visible);
    EXPECT_EQ(career.GetSelectedLevel(), 4) << "the newest day first";

    struct Day {
        int day;
        bool shown, enabled, goal, expert;
    } days[] = {{1, true, true, true, false}, {2, true, true, false, true},   {3, true, true, false, false},
                {4, true, true, false, false}, {5, true, false, false, false}, {15, true, false, false, false},
                {16, false, false, false, false}};
    // With highestLevel 4, days 1 to 4 are enabled and days 5 to 15 are shown but disabled, while
    // day 16's button and text are hidden on this page. A hidden button's disabled state is not
    // checked.
    for (const Day& d : days) {
        SCOPED_TRACE(d.day);
        const TCCandyWidget& button = Control(career, DayName("day_button", d.day));
        EXPECT_EQ(button.visible, d.shown);
        EXPECT_EQ(Control(career, DayName("day_text", d.day)).visible, d.shown);
        if (d.shown) {
            EXPECT_EQ(!button.disabled, d.enabled);
        }
        EXPECT_EQ(Control(career, DayName("goal", d.day)).visible, d.goal);
        EXPECT_EQ(Control(career, DayName("expert", d.day)).visible, d.expert);
    }
    TCCandyWidget& mark = Control(career, "day_mark");
    const TCCandyWidget& fourth = Control(career, "day_button_04");
    // Day 4 is selected, so the expected place comes from the fourth button passed through the
    // same DayMarkPosition.
    const Nubra::Point at = TCBoard_Career::DayMarkPosition({fourth.x, fourth.y, fourth.width, fourth.height},
                                                            mark.width, mark.height);
    EXPECT_TRUE(mark.visible);
    EXPECT_EQ(mark.x, at.x);
    EXPECT_EQ(mark.y, at.y);
    // The newest day has no win yet and shows the "breif_qq" text; day 2, which has a best, shows
    // its own "breif_l2".
    EXPECT_EQ(game.GetTextVar("brief_debrief"), game.GetLocalization().GetText("breif_qq")) << "not won yet";
    EXPECT_TRUE(Control(career, "left_page").visible);
    EXPECT_TRUE(Control(career, "right_page").visible);
    EXPECT_FALSE(Control(career, "score_points").visible) << "no takings yet";

    game.ClickOn(&Control(career, "day_button_02"));
    EXPECT_EQ(career.GetSelectedLevel(), 2);
    // Choosing won day 2 shows its best of 100 and makes the takings visible.
    EXPECT_EQ(game.GetTextVar("level_score"), L"100");
    EXPECT_TRUE(Control(career, "score_points").visible);
    EXPECT_EQ(game.GetTextVar("brief_debrief"), game.GetLocalization().GetText("breif_l2"));
    // The one award set for day 2 lights the flash badge, and the clean badge stays dark.
    EXPECT_TRUE(Control(career, "achiev_flash_active").visible);
    EXPECT_FALSE(Control(career, "achiev_clean_active").visible);

    game.ClickOn(&Control(career, "back_button"));
    EXPECT_FALSE(career.visible);
    EXPECT_TRUE(game.GetMainMenu()->GetMainPage()->visible);
}

TEST_F(CareerMap, AWonDayIsPlayedAgainByItsOwnButton)
{
    Game game;
    NewPlayer(3).bestScore[2] = 100;
    TCBoard_Career& career = *game.GetCareer();
    career.SetLevelSource([](int) { return true; });
    game.GetMainMenu()->TurnToPage(&career, false, TCBoard_MainMenu::kTurnToCareer);
    game.Settle();
    // The newest day offers play; a won older day swaps it for restart.
    EXPECT_TRUE(Control(career, "play_button").visible) << "the newest day";
    EXPECT_FALSE(Control(career, "restart_button").visible);

    game.ClickOn(&Control(career, "day_button_02"));
    EXPECT_FALSE(Control(career, "play_button").visible);
    ASSERT_TRUE(Control(career, "restart_button").visible);
    game.ClickOn(&Control(career, "restart_button"));
    // Restart starts loading the chosen day, and FinishLevelLoad completes it so the board reports
    // level 2.
    ASSERT_TRUE(game.GetGameBoard()->IsLoading());
    game.FinishLevelLoad();
    EXPECT_EQ(game.GetGameBoard()->GetLevel(), 2);
}

TEST_F(CareerMap, AnotherCafeComesUpUnderALeafTurnedTowardsIt)
{
    Game game;
    NewPlayer(40);
    TCBoard_Career& career = *game.GetCareer();
    career.SetLevelSource([](int) { return true; });
    game.GetMainMenu()->TurnToPage(&career, false, TCBoard_MainMenu::kTurnToCareer);
    game.Settle();
    const TCPageTurn& leaf = *game.GetMainMenu()->GetPageTurn();
    EXPECT_EQ(career.GetShownCafe(), 3) << "the newest day's cafe";
    struct Case {
        const char* button;
        int cafe;
        bool turning, backward;
    } cases[] = {{"cafe1_button", 1, true, true}, {"cafe1_button", 1, false, false}, {"cafe2_button", 2, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        const Nubra::Point at = Control(career, c.button).GetAbsPos();
        // The mouse is moved onto the button before the press, 4 pixels inside its corner, so the
        // button is hovered when clicked.
        game.widgetManager->MouseMove(at.x + 4, at.y + 4);
        game.widgetManager->MouseDown(at.x + 4, at.y + 4, 1);
        game.widgetManager->MouseUp(at.x + 4, at.y + 4, 1);
        EXPECT_EQ(career.GetShownCafe(), c.cafe) << "the new cafe lies under the leaf at once";
        EXPECT_EQ(leaf.IsTurning(), c.turning);
        if (c.turning) {
            EXPECT_EQ(leaf.x, career.GetBook().rect.x) << "over the map's own book";
            // One frame is run before the direction is read.
            game.widgetManager->UpdateFrame();
            EXPECT_EQ(leaf.IsTurningBackward(), c.backward);
        }
        // Each turn is allowed to finish so the next case starts from a still page.
        game.Settle();
    }
}

TEST_F(CareerMap, TheDayAfterTheLastOfTheCareerIsNone)
{
    Game game;
    NewPlayer(60);
    TCBoard_Career& career = *game.GetCareer();
    career.SetLevelSource([](int) { return true; });
    game.GetMainMenu()->TurnToPage(&career, false, TCBoard_MainMenu::kTurnToCareer);
    game.Settle();
    // highestLevel 60 lies past day 59, so the last day is selected.
    EXPECT_EQ(career.GetSelectedLevel(), 59) << "a complete career shows its last day";
    struct Case {
        int day, next;
    } cases[] = {{23, 59}, {24, 0}};
    for (const Case& c : cases) {
        game.ClickOn(&Control(career, "cafe3_button"));
        game.ClickOn(&Control(career, DayName("day_button", c.day)));
        // Day n of cafe 3 is level 35 + n, so days 23 and 24 are levels 58 and 59: the day after
        // 58 is 59, and after 59 there is none, which reads as 0.
        ASSERT_EQ(career.GetSelectedLevel(), 35 + c.day);
        career.SelectNextDay();
        EXPECT_EQ(career.GetSelectedLevel(), c.next) << c.day;
    }
}

} // namespace
