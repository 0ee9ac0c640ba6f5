/*
 * Drives the shipped main menu through a fixtures::Game, covering how players are created, chosen
 * and deleted on the profile page, where the main page's buttons lead, and how the page-turn
 * animation moves between pages. The helpers find children by name, type characters through the
 * widget manager's KeyChar and read the profile store back, so each check goes through the same
 * input path a player uses. The first expectations need a fresh Game to start with no stored
 * player. Questions from message boxes are answered by the lambdas queued in game.actions, which
 * run in order, and game.steps counts how many have run.
 */
#include "game/shell/TCBoard_MainMenu.h"

#include "ShippedGame.h"
#include "engine/core/TCCursorSet.h"
#include "engine/core/TCTexture.h"
#include "engine/ui/TCEditWidget.h"
#include "engine/ui/TCList.h"
#include "game/shell/TCBoard_Career.h"
#include "game/shell/TCBoard_Help.h"
#include "game/shell/TCBoard_HiScores.h"
#include "game/shell/TCBoard_Menu.h"
#include "game/shell/TCBoard_Options.h"
#include "game/shell/TCPageTurn.h"

namespace {

using fixtures::Game;
using MainMenu = fixtures::ShippedContent;

// Looks a child up by name and records a non-fatal failure that names the missing button, but
// still returns the null pointer, so the test carries on.
TCCandyWidget* Button(TCCandyWidget* page, const char* name)
{
    TCCandyWidget* button = page->FindChild(name);
    EXPECT_NE(button, nullptr) << name;
    return button;
}

// The cast result is dereferenced unchecked, so this assumes the profile page has a child called
// profiles that is a TCList.
TCList& Profiles(TCBoard_MainMenu& menu) { return *dynamic_cast<TCList*>(menu.GetProfilePage()->FindChild("profiles")); }

// Each wchar_t is narrowed to a single char16_t, so text passed here should stay within single
// UTF-16 units. The emoji case below sends its two surrogate halves through KeyChar directly.
void Type(Game& game, const std::wstring& text)
{
    for (wchar_t c : text)
        game.widgetManager->KeyChar(char16_t(c));
}

// Reads what the store holds rather than what the list widget shows, so checks against it see what
// was actually saved.
std::vector<std::wstring> StoredNames()
{
    std::vector<TCPlayerProfile> known;
    TheProfileStore().ReadAllProfiles(known);
    std::vector<std::wstring> names;
    for (const TCPlayerProfile& profile : known)
        names.push_back(NameText(profile.name));
    return names;
}

// Creates a player through the profile page, which must be up.
void CreatePlayer(Game& game, const std::wstring& name)
{
    TCBoard_MainMenu& menu = *game.GetMainMenu();
    // Clicking the edit box focuses it so that typed keys reach it. Text already in the box is
    // kept, which is why a test clears it before typing a new name.
    game.ClickOn(menu.GetProfilePage()->FindChild("new_name"));
    Type(game, name);
    game.ClickOn(Button(menu.GetProfilePage(), "create"));
}

TEST_F(MainMenu, ANewPlayerNamesThemselvesFirstAndTheNameIsShown)
{
    Game game;
    TCBoard_MainMenu& menu = *game.GetMainMenu();
    EXPECT_TRUE(menu.visible);
    EXPECT_TRUE(game.GetMenuBackground()->visible);
    ASSERT_NE(game.GetMenuBackground()->GetBackground(), nullptr);
    EXPECT_NE(game.GetMenuBackground()->GetBackground()->GetCurrentFrame(), nullptr) << "the background is declared";
    EXPECT_EQ(menu.GetPage(), menu.GetProfilePage()) << "no player yet";
    EXPECT_TRUE(menu.GetProfilePage()->visible);
    EXPECT_FALSE(menu.GetMainPage()->visible);
    EXPECT_FALSE(menu.FindChild("profile_name")->visible) << "no one to greet";

    // Nothing to name, a name of blanks, and a name taken: the page stays and nothing is stored.
    game.ClickOn(Button(menu.GetProfilePage(), "create"));
    CreatePlayer(game, L"   ");
    EXPECT_EQ(menu.GetPage(), menu.GetProfilePage());
    EXPECT_TRUE(StoredNames().empty());
    game.ClickOn(Button(menu.GetProfilePage(), "back"));
    EXPECT_EQ(menu.GetPage(), menu.GetProfilePage()) << "no way back without a player";

    // The blanks typed above are still in the box. Without clearing it, " Ada " would be appended
    // to them.
    auto* name = dynamic_cast<TCEditWidget*>(menu.GetProfilePage()->FindChild("new_name"));
    name->SetText(L"");
    CreatePlayer(game, L" Ada ");
    EXPECT_EQ(StoredNames(), std::vector<std::wstring>{L"Ada"}) << "blanks around the name go";
    EXPECT_EQ(menu.GetPage(), nullptr) << "back to the main page";
    EXPECT_TRUE(menu.GetMainPage()->visible);
    EXPECT_FALSE(menu.GetProfilePage()->visible);
    // The greeting is refreshed on a frame update, so its visibility and text are only checked
    // after one.
    game.widgetManager->UpdateFrame();
    EXPECT_TRUE(menu.FindChild("profile_name")->visible);
    EXPECT_EQ(menu.FindChild("profile_name")->AsText()->GetDisplayedText(), L"Welcome, Ada");

    game.ClickOn(Button(menu.GetMainPage(), "players"));
    EXPECT_EQ(Profiles(menu).GetItems(), std::vector<std::wstring>{L"Ada"});
    EXPECT_EQ(Profiles(menu).GetCheckRow(), 0) << "the current player is checked";
    // Creating a name that is already stored keeps the store at one entry and leaves the profile
    // page up, instead of returning to the main page as a successful create does.
    CreatePlayer(game, L"Ada");
    EXPECT_EQ(StoredNames().size(), 1u) << "one player of a name";
    EXPECT_EQ(menu.GetPage(), menu.GetProfilePage());
}

TEST_F(MainMenu, TheNameBoxTakesEnterAndSaysWhyItRefuses)
{
    Game game;
    TCBoard_MainMenu& menu = *game.GetMainMenu();
    TCCandyWidget* hint = menu.GetProfilePage()->FindChild("name_hint");
    ASSERT_NE(hint, nullptr);
    // Runs a frame first so the hint reflects the last input, and returns an empty string while
    // the hint is hidden. This lets "no message" and "message shown" be compared the same way.
    const auto said = [&] {
        game.widgetManager->UpdateFrame();
        return hint->visible ? hint->AsText()->GetDisplayedText() : L"";
    };
    EXPECT_EQ(said(), L"");
    game.ClickOn(Button(menu.GetProfilePage(), "create"));
    EXPECT_EQ(said(), L"Type your name first.");

    game.ClickOn(menu.GetProfilePage()->FindChild("new_name"));
    Type(game, L"Ada");
    EXPECT_EQ(said(), L"") << "typing clears the word";
    // A carriage return typed into the box acts as Enter and creates the player.
    Type(game, L"\r");
    EXPECT_EQ(StoredNames(), std::vector<std::wstring>{L"Ada"}) << "Enter creates";
    // Raising the saved highestLevel to 7 gives the later reselection of Ada a career to open on.
    TheProfileStore().CurrentProfile().highestLevel = 7;
    TheProfileStore().SaveCurrentProfile();

    game.ClickOn(Button(menu.GetMainPage(), "players"));
    auto* name = dynamic_cast<TCEditWidget*>(menu.GetProfilePage()->FindChild("new_name"));
    // Twenty-five characters are typed, the box keeps the first 20, and the hint explains the
    // limit.
    Type(game, std::wstring(25, L'W'));
    EXPECT_EQ(name->GetText(), std::wstring(20, L'W'));
    EXPECT_EQ(said(), L"A name holds at most 20 letters.");
    name->SetText(L"Bo");
    game.widgetManager->KeyChar(u'\xD83D'); // an emoji, in two halves
    game.widgetManager->KeyChar(u'\xDE00');
    EXPECT_EQ(name->GetText(), L"Bo") << "the font has no picture for it";
    EXPECT_EQ(said(), L"Letters, numbers and signs only, please.");
    // Enter creates Bo. As a new profile, Bo's career map opens on level 1.
    Type(game, L"\r");
    EXPECT_EQ(game.GetCareer()->GetSelectedLevel(), 1) << "a new player starts on the first day";

    // Back to a player with a career: the map opens on their newest day.
    game.ClickOn(Button(menu.GetMainPage(), "players"));
    // Row 0 is Ada, who was created first; the next test shows the list keeps creation order.
    Profiles(menu).SetSelected(0);
    game.ClickOn(Button(menu.GetProfilePage(), "select"));
    EXPECT_EQ(game.GetCareer()->GetSelectedLevel(), 7);
}

TEST_F(MainMenu, PlayersAreChosenAndDeletedOnlyAfterTheQuestion)
{
    Game game;
    TCBoard_MainMenu& menu = *game.GetMainMenu();
    CreatePlayer(game, L"Ada");
    game.ClickOn(Button(menu.GetMainPage(), "players"));
    CreatePlayer(game, L"Bo");
    game.widgetManager->UpdateFrame();
    EXPECT_EQ(game.GetTextVar("profile_name"), L"Bo") << "a new player plays at once";

    game.ClickOn(Button(menu.GetMainPage(), "players"));
    EXPECT_EQ(Profiles(menu).GetItems(), (std::vector<std::wstring>{L"Ada", L"Bo"}));
    // The list opens with the current player selected. Bo was created last, so that is row 1.
    EXPECT_EQ(Profiles(menu).GetSelected(), 1);
    Profiles(menu).SetSelected(0);
    game.ClickOn(Button(menu.GetProfilePage(), "select"));
    EXPECT_EQ(NameText(TheProfileStore().CurrentProfile().name), L"Ada");
    EXPECT_EQ(game.GetTextVar("profile_name"), L"Ada");
    EXPECT_EQ(menu.GetPage(), nullptr);

    game.ClickOn(Button(menu.GetMainPage(), "players"));
    std::wstring asked;
    // The box runs the queued actions in order while it is open: the first reads the question and
    // the second answers no.
    game.actions = {[&] { asked = game.Question(); }, [&] { game.ClickNo(); }};
    game.ClickOn(Button(menu.GetProfilePage(), "delete"));
    EXPECT_EQ(asked, L"Delete this player?");
    EXPECT_EQ(StoredNames().size(), 2u) << "kept on no";

    // Only the answer is needed this time, so one action is queued.
    game.actions = {[&] { game.ClickYes(); }};
    game.ClickOn(Button(menu.GetProfilePage(), "delete"));
    EXPECT_EQ(StoredNames(), std::vector<std::wstring>{L"Bo"});
    EXPECT_EQ(Profiles(menu).GetItems(), std::vector<std::wstring>{L"Bo"});
    EXPECT_EQ(game.GetTextVar("profile_name"), L"Bo") << "the player left takes over";

    game.actions = {[&] { game.ClickYes(); }};
    game.ClickOn(Button(menu.GetProfilePage(), "delete"));
    EXPECT_TRUE(StoredNames().empty());
    // Deleting the last player leaves no current profile, and the greeting variable becomes empty.
    EXPECT_FALSE(TheProfileStore().IsCurrentProfileValid());
    EXPECT_EQ(game.GetTextVar("profile_name"), L"");
    game.ClickOn(Button(menu.GetProfilePage(), "delete"));
    // Four actions ran: two for the first delete, then one each for the two yes answers. The
    // delete on the empty list queued none and asked nothing.
    EXPECT_EQ(game.steps, 4) << "an empty list asks nothing";
}

TEST_F(MainMenu, TheMainPageLeadsOnwardAndTheBookTurnsToOtherPages)
{
    Game game;
    TCBoard_MainMenu& menu = *game.GetMainMenu();
    CreatePlayer(game, L"Ada");
    TCCandyWidget* page = menu.GetMainPage();
    // Each main-page button is paired with the screen it is expected to show.
    const std::pair<const char*, TCCandyWidget*> screens[] = {
        {"help", game.GetHelp()}, {"hiscores", game.GetHiScores()}, {"options", game.GetOptions()}};
    for (auto [name, screen] : screens) {
        game.ClickOn(Button(page, name));
        EXPECT_TRUE(screen->visible) << name;
        screen->Hide();
        // A null page means the main page, as GetPage() returned null once a player existed in the
        // first test.
        menu.TurnToPage(nullptr, true, TCBoard_MainMenu::kTurnToMain);
    }

    game.ClickOn(Button(page, "website"));
    EXPECT_EQ(game.opened, std::vector<std::string>{TCBoard_MainMenu::kWebsite});

    // The test expects this point to lie over a main-page button in the shipped layout, so the
    // cursor set switches to its active mode.
    game.widgetManager->MouseMove(512, 210);
    EXPECT_EQ(game.GetCursorSet().GetMode(), "active") << "over a button";

    // The load screen serves only as some page other than the main one to turn to.
    TCCandyWidget* other = game.GetLoadScreen();
    TCPageTurn& leaf = *menu.GetPageTurn();
    menu.TurnToPage(other, false, TCBoard_MainMenu::kTurnToHelp);
    EXPECT_FALSE(page->visible) << "the shown page goes at once";
    EXPECT_FALSE(other->visible) << "the new one waits for the leaf";
    EXPECT_TRUE(leaf.visible);
    // One frame puts the leaf partway through its turn; it is neither at the start nor at the end.
    game.widgetManager->UpdateFrame();
    EXPECT_GT(leaf.GetProgress(), 0.0f);
    EXPECT_LT(leaf.GetProgress(), 1.0f);
    EXPECT_EQ(game.widgetManager->GetWidgetAt(512, 400), &leaf) << "the book takes no clicks while it turns";
    // Settle runs frames until the turn has finished.
    game.Settle();
    EXPECT_TRUE(other->visible);
    EXPECT_FALSE(leaf.visible);

    // A turn asked for in the air lands on the newer page only.
    menu.TurnToPage(nullptr, true, TCBoard_MainMenu::kTurnToMain);
    TCCandyWidget* profiles = menu.GetProfilePage();
    // This second turn is asked for while the turn to the main page may still be in flight. After
    // settling, only the profile page is shown, and neither the main page nor the earlier page is.
    menu.TurnToPage(profiles, false, TCBoard_MainMenu::kTurnToMain);
    game.Settle();
    EXPECT_FALSE(other->visible);
    EXPECT_FALSE(page->visible);
    EXPECT_TRUE(profiles->visible);
    menu.TurnToPage(nullptr, true, TCBoard_MainMenu::kTurnToMain);
    // Leaving the menu lays the book down on its page at once.
    menu.Hide();
    EXPECT_FALSE(menu.IsTurning());
    EXPECT_TRUE(page->visible);
    menu.Show();

    game.actions = {[&] { game.ClickNo(); }};
    // Quit asks first. No keeps the game running after one queued action, and a later yes sets
    // shutDown.
    game.ClickOn(Button(page, "quit"));
    EXPECT_EQ(game.steps, 1) << "asked";
    EXPECT_FALSE(game.shutDown);
    game.actions = {[&] { game.ClickYes(); }};
    game.ClickOn(Button(page, "quit"));
    EXPECT_TRUE(game.shutDown);
}

} // namespace
