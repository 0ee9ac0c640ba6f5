/*
 * Checks how the game starts and the first screens it leads to, with each test building its own
 * fixtures::Game on the shipped content. The order of children in the widget manager and on the
 * board decides what lies on top. Several tests therefore filter those children down to the
 * expected screens and compare the sequences. Others drive the menus by clicks, end the level load
 * by hand with FinishLevelLoad, and then read the board's running state, level and survival flag.
 * The profile store and the debug settings are shared, so tests that need a player create one, and
 * any switch a test turns is turned back.
 */
#include <sstream>

#include "ShippedGame.h"
#include "engine/core/TCDebugSettings.h"
#include "game/shell/ShellControls.h"
#include "game/shell/TCBoard_Briefing.h"
#include "game/shell/TCBoard_Career.h"
#include "game/shell/TCBoard_Debriefing.h"
#include "game/shell/TCBoard_MainMenu.h"
#include "game/shell/TCBoard_Menu.h"
#include "game/shell/TCBoard_Upgrade.h"
#include "game/shell/TCMiniGame.h"
#include "game/shell/TCShellScreens.h"
#include "game/sim/TBoard_Hud.h"
#include "game/sim/TCBoard_Game.h"
#include "game/sim/TCBoard_Game3.h"
#include "game/sim/TCEngineBoardHost.h"
#include "game/sim/TCTutorialScript.h"

namespace {

using fixtures::Game;
using StartUp = fixtures::ShippedContent;

TEST_F(StartUp, TheScreensLieInTheirOrderWithTheSplashOnTop)
{
    Game game(false);
    // Listed from bottom to top. The filter below keeps the manager's own order, so only the
    // relative order of these five screens is compared, whatever else lies between them.
    const std::vector<Nubra::Widget*> expected = {game.GetMenuBackground(), game.GetLoadScreen(), game.GetMainMenu(),
                                                  game.GetBoardWidget(), game.GetSplash()};
    std::vector<Nubra::Widget*> screens;
    for (Nubra::Widget* widget : game.widgetManager->children)
        if (std::find(expected.begin(), expected.end(), widget) != expected.end())
            screens.push_back(widget);
    EXPECT_EQ(screens, expected);
    // The splash must also be the very last child of all, not just the last of the five.
    EXPECT_EQ(game.widgetManager->children.back(), game.GetSplash());
    EXPECT_FALSE(game.GetMainMenu()->visible) << "the splash comes first";
    EXPECT_FALSE(game.GetBoardWidget()->visible);
    // The global gGameBoard must point at the same board the fixture hands out.
    EXPECT_EQ(gGameBoard, game.GetGameBoard());
}

TEST_F(StartUp, TheBoardFindsTheScreensOfADayByTheirNamesWithTheCutSceneOnTop)
{
    Game game(false);
    TCBoard_Game* board = game.GetBoardWidget();
    TCShellScreens& screens = *game.GetLevelScreens();
    auto* hud = dynamic_cast<TCCandyWidget*>(game.GetGameBoard()->GetHud());
    // Each pair holds a child name and the screen it must be, in bottom-to-top order. The
    // cut-scene entry has no expected object, so for it only its presence and its position are
    // checked.
    const std::pair<const char*, TCCandyWidget*> named[] = {
        {"hud", hud},
        {"upgrade", game.GetUpgradeShop()},
        {"briefingdlg", screens.GetBriefing()},
        {"debriefing_dialog", screens.GetDebriefing(false)},
        {"debriefing_dialog_fail", screens.GetDebriefing(true)},
        {"comix", nullptr}};
    std::vector<Nubra::Widget*> order;
    for (const auto& [name, screen] : named) {
        TCCandyWidget* found = board->FindChild(name);
        // ASSERT ends the test at the first missing name, before a null can reach the order
        // comparison.
        ASSERT_NE(found, nullptr) << name;
        if (screen) {
            EXPECT_EQ(found, screen) << name;
        }
        order.push_back(found);
    }
    // The mini-game is looked up under the hud, not under the board.
    EXPECT_EQ(hud->FindChild("minigame"), game.GetMiniGame()) << "the mini-game is drawn inside the display";
    std::vector<Nubra::Widget*> children;
    for (Nubra::Widget* child : board->children)
        if (std::find(order.begin(), order.end(), child) != order.end())
            children.push_back(child);
    EXPECT_EQ(children, order) << "added in this order: the last lies on top";
}

TEST_F(StartUp, TheMenuStartsTheCareersDayByItsMapBehindTheLoadScreen)
{
    Game game;
    TCBoard_MainMenu& menu = *game.GetMainMenu();
    ASSERT_TRUE(TheProfileStore().CreateProfile(L"Ada"));
    // With the newest day set to 3, the career map is expected to preselect day 3 and start it as
    // a career day, not survival.
    TheProfileStore().CurrentProfile().highestLevel = 3;
    menu.TurnToPage(nullptr, true, TCBoard_MainMenu::kTurnToMain);
    game.ClickOn(menu.GetMainPage()->FindChild("career"));
    // The career goes by its map, which offers the newest day.
    ASSERT_TRUE(game.GetCareer()->visible);
    EXPECT_EQ(game.GetCareer()->GetSelectedLevel(), 3);
    game.ClickOn(FindBelow(game.GetCareer(), "play_button"));
    // Pressing play hides the menu book and its background and leaves the load screen up while the
    // board reports that it is loading.
    EXPECT_FALSE(menu.visible);
    EXPECT_FALSE(game.GetMenuBackground()->visible);
    EXPECT_TRUE(game.GetLoadScreen()->visible);
    EXPECT_TRUE(game.GetGameBoard()->IsLoading());
    // Only once the load is finished by hand does the board widget show, take focus and run level
    // 3.
    game.FinishLevelLoad();
    EXPECT_FALSE(game.GetLoadScreen()->visible);
    EXPECT_TRUE(game.GetBoardWidget()->visible);
    EXPECT_EQ(game.widgetManager->focusWidget, game.GetBoardWidget());
    EXPECT_TRUE(game.GetGameBoard()->IsRunning());
    EXPECT_EQ(game.GetGameBoard()->GetLevel(), 3);
    EXPECT_FALSE(game.GetGameBoard()->IsSurvival());
}

TEST_F(StartUp, TheDevelopersSwitchGoesPastTheMenusIntoTheLevelItNames)
{
    // The switches are reset right after construction, so only what the Game constructor did with
    // them is checked. For scene 20 the career map shows cafe 2 with day 20 selected, and scene 7
    // gives cafe 1 with day 7. Scene 2 in infinity mode gives cafe 1 with no day selected.
    struct Case {
        int scene;
        bool infinity;
        int careerCafe, careerLevel; // the day the career map then has chosen; 0: none
    } cases[] = {{20, false, 2, 20}, {40, false, 3, 40}, {7, false, 1, 7}, {2, true, 1, 0}};
    TCDebugSettings& settings = DebugSettings();
    for (const Case& c : cases) {
        settings.NoMainMenu = true;
        settings.DbgScene = c.scene;
        settings.InfinityGame = c.infinity;
        Game game(false);
        // Each switch is turned back at once so the shared settings do not leak into the next case
        // or into later tests; failed EXPECT checks below do not stop the loop before this.
        settings.NoMainMenu = false;
        settings.DbgScene = 1;
        settings.InfinityGame = false;
        EXPECT_FALSE(game.GetSplash()->visible) << c.scene;
        EXPECT_FALSE(game.GetMainMenu()->visible) << c.scene;
        game.FinishLevelLoad();
        EXPECT_EQ(game.GetGameBoard()->GetLevel(), c.scene);
        EXPECT_EQ(game.GetGameBoard()->IsSurvival(), c.infinity) << c.scene;
        EXPECT_EQ(game.GetCareer()->GetShownCafe(), c.careerCafe) << c.scene;
        EXPECT_EQ(game.GetCareer()->GetSelectedLevel(), c.careerLevel) << c.scene;
        // A single queued answer says No to the close question, and a step count of 1 shows that
        // Shutdown asked it at once.
        game.actions = {[&] { game.ClickNo(); }};
        game.Shutdown();
        EXPECT_EQ(game.steps, 1) << "without a splash, a close asks at once";
    }
}

TEST_F(StartUp, TheLoadScreenCoversALevelLoadAndLeavesWithIt)
{
    Game game;
    TCEngineBoardHost host(game);
    // Raising the load screen through the engine host must put it on top, give it focus and hide
    // the menu background.
    host.ShowLoadScreen(true);
    TCBoard_LoadScreen* load = game.GetLoadScreen();
    EXPECT_TRUE(load->visible);
    EXPECT_EQ(game.widgetManager->children.back(), load);
    EXPECT_EQ(game.widgetManager->focusWidget, load);
    EXPECT_FALSE(game.GetMenuBackground()->visible);
    ASSERT_NE(load->GetBackground(), nullptr);
    // One frame is run before the caption's displayed text is compared.
    game.widgetManager->UpdateFrame();
    EXPECT_EQ(load->FindChild("text")->AsText()->GetDisplayedText(), L"Opening the cafe...");
    host.ShowLoadScreen(false);
    EXPECT_FALSE(load->visible);
}

TEST_F(StartUp, ADayInPlayShowsTheDisplayAndTheCareerUsesThePlayersUpgrades)
{
    Game game;
    ASSERT_TRUE(TheProfileStore().CreateProfile(L"Ada"));
    // Every upgrade byte is set to 1, so the career day should see its functional upgrade at value
    // 1.
    TheProfileStore().CurrentProfile().upgrades.fill(1);
    game.StartLevel(3, false);
    game.FinishLevelLoad();
    TCCandyWidget* hud = game.GetBoardWidget()->FindChild("hud");
    ASSERT_NE(hud, nullptr);
    EXPECT_TRUE(hud->IsVisibleInTree());
    // By the panel they lie in; the menu button lies over both left panels.
    const std::pair<const char*, const char*> elements[] = {
        {"right_part", "money_goal_value"}, {"right_part", "goal_value"}, {"left_part", "clock"}, {nullptr, "menu_btn"}};
    for (const auto& [part, name] : elements) {
        TCCandyWidget* panel = part ? hud->FindChild(part) : hud;
        // A missing panel leaves element null, and the assert below then reports it under the
        // element's name.
        TCCandyWidget* element = panel ? panel->FindChild(name) : nullptr;
        ASSERT_NE(element, nullptr) << name;
        EXPECT_TRUE(element->IsVisibleInTree()) << name;
    }
    TCBoard_Game3& board = *game.GetGameBoard();
    // The ASSERT comes first so that front() is never called on an empty list.
    ASSERT_FALSE(board.GetUpgrades(TCUpgrade::kFunctional).empty());
    // record is kept across the restart into survival, so the same upgrade is compared in both
    // modes.
    TCUpgrade& record = board.GetUpgrades(TCUpgrade::kFunctional).front();
    EXPECT_EQ(board.GetUpgradeValue(record), 1) << "the career's upgrades are the player's";

    // AbortLevel ends the career day so the same board can start survival level 1.
    board.AbortLevel();
    game.StartLevel(1, true);
    game.FinishLevelLoad();
    EXPECT_EQ(board.GetUpgradeValue(record), 0) << "survival buys its own";
    EXPECT_TRUE(hud->FindChild("menu_btn")->IsVisibleInTree()) << "survival has its menu button too";
    // In survival the clock sits under left_survival_part instead of left_part.
    EXPECT_TRUE(hud->FindChild("left_survival_part")->FindChild("clock")->IsVisibleInTree());
}

// Each tip shown just before a rule that waits for a closed tip must say when it is clicked, or
// the lessons wait for ever.
TEST_F(StartUp, EveryTipTheLessonsWaitOnAnswersAClick)
{
    Game game;
    ASSERT_TRUE(TheProfileStore().CreateProfile(L"Ada"));
    game.StartLevel(3, false);
    game.FinishLevelLoad();
    auto* hud = dynamic_cast<TBoard_Hud*>(game.GetBoardWidget()->FindChild("hud"));
    ASSERT_NE(hud, nullptr);
    int closed = 0;
    // The hook is saved here and put back after the loop, so the counting listener is gone once
    // the test ends normally.
    const std::function<void()> tutorialHears = TCTutorialDialog::onClosed;
    TCTutorialDialog::onClosed = [&closed] { ++closed; };
    for (int script = 0; script < kTutorialScriptCount; ++script) {
        const std::span<const TCTutorialRule> rules = GetTutorialScript(script).rules;
        // A rule triggered by a closed tip waits on the tips shown by the rule before it, so the
        // scan starts at 1 and reads rules[i - 1].
        for (size_t i = 1; i < rules.size(); ++i) {
            if (rules[i].trigger != kTutorialDialogClosed)
                continue;
            // show lists tip ids split on ';': "a;b" yields a and then b. Each tip is shown,
            // clicked and hidden on its own.
            std::istringstream ids{std::string(rules[i - 1].show)};
            for (std::string id; std::getline(ids, id, ';');) {
                hud->ShowTutorialMessage(id, true);
                TCCandyWidget* tip = hud->FindChild("tutorial")->FindChild(id);
                ASSERT_NE(tip, nullptr) << id;
                // Each click must raise the counter by exactly one, so a tip that never reports
                // its close, or reports it twice, fails under its own id.
                const int before = closed;
                game.ClickOn(tip);
                EXPECT_EQ(closed, before + 1) << id;
                // The tip is hidden again so that the next id is shown and clicked alone.
                hud->ShowTutorialMessage(id, false);
            }
        }
    }
    TCTutorialDialog::onClosed = tutorialHears;
}

} // namespace
