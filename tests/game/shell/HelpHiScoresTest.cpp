/*
 * Tests the help pages and the high-score tables as pages of the main menu's page-turning book,
 * and the help as opened from a day's pause menu. The Game fixture builds the shipped screens, and
 * clicks go through game.ClickOn. The book records its last turn, and the checks read that turn's
 * page, direction and kind. HelpWithPages builds a help board from its own layout text so any page
 * count can be tried. The last test checks that the default score tables hold rows that both a
 * beginner and a strong player can reach.
 */
#include "ShippedGame.h"
#include "engine/core/XmlHelpers.h"
#include "framework/util/StringUtils.h"
#include "game/shell/TCBoard_EscapeMenu.h"
#include "game/shell/TCBoard_Help.h"
#include "game/shell/TCBoard_HiScores.h"
#include "game/sim/TCBoard_Game3.h"

namespace {

using fixtures::Game;
using HelpAndHiScores = fixtures::ShippedContent;

// A help layout of its own with that many pages.
std::unique_ptr<TCBoard_Help> HelpWithPages(Game& game, int pages, pugi::xml_document& document)
{
    std::string xml = R"(<root><element name="help" type="tcdialog">)";
    for (int page = 0; page < pages; ++page)
        xml += R"(<element name="my_page_)" + std::to_string(page) + R"(" type="tcdialog"/>)";
    xml += R"(<element name="prev_btn" type="tcbutton"/><element name="next_btn" type="tcbutton"/>
              <element name="close" type="tcbutton"/></element></root>)";
    EXPECT_TRUE(document.load_string(xml.c_str()));
    // The caller owns document and declares it before the board, so the board's source nodes
    // outlive the board.
    return std::make_unique<TCBoard_Help>(&game, document.child("root"));
}

TEST_F(HelpAndHiScores, EachPageOffersTheWayToItsNeighbours)
{
    constexpr int kNone = -1;
    // Each case gives a page count, the page asked for, whether each button should be disabled,
    // and the page the book should have turned to, or kNone for no turn. An index outside the
    // pages disables both buttons and turns nowhere. With zero pages, index 0 still leaves next
    // enabled.
    struct Case {
        int pages, index;
        bool prevDisabled, nextDisabled;
        int turnedTo;
    } cases[] = {
        {3, 0, true, false, 0},       {3, 1, false, false, 1},     {3, 2, false, true, 2},
        {3, 4, true, true, kNone},    {3, -1, true, true, kNone},  {1, 0, true, true, 0},
        {0, 0, true, false, kNone},   {0, 1, true, true, kNone},
    };
    Game game;
    TCBoard_MainMenu& book = *game.GetMainMenu();
    for (const Case& c : cases) {
        pugi::xml_document document;
        auto help = HelpWithPages(game, c.pages, document);
        ASSERT_EQ(help->GetPages().size(), size_t(c.pages));
        // Turning back to the main page before and after each case means GetLastTurn reflects only
        // this SetPage.
        book.TurnToPage(nullptr, false, TCBoard_MainMenu::kTurnToMain);
        help->SetPage(c.index);
        const std::string at = std::to_string(c.pages) + " pages, page " + std::to_string(c.index);
        EXPECT_EQ(help->FindChild("prev_btn")->disabled, c.prevDisabled) << at;
        EXPECT_EQ(help->FindChild("next_btn")->disabled, c.nextDisabled) << at;
        EXPECT_EQ(book.GetLastTurn().page, c.turnedTo == kNone ? nullptr : help->GetPages()[size_t(c.turnedTo)]) << at;
        book.TurnToPage(nullptr, false, TCBoard_MainMenu::kTurnToMain);
    }
}

TEST_F(HelpAndHiScores, TheHelpOpensAtItsFirstPageAndTurnsBothWays)
{
    Game game;
    TCBoard_MainMenu& book = *game.GetMainMenu();
    book.TurnToPage(nullptr, true, TCBoard_MainMenu::kTurnToMain);
    TCBoard_Help& help = *game.GetHelp();
    ASSERT_EQ(help.GetPages().size(), 3u);
    // The round runs twice to show that reopening starts again at page 0.
    for (int opening = 0; opening < 2; ++opening) {
        game.ClickOn(book.GetMainPage()->FindChild("help"));
        EXPECT_TRUE(help.visible);
        EXPECT_EQ(help.GetPageIndex(), 0) << "opening " << opening;
        EXPECT_TRUE(help.GetPages()[0]->visible);
        EXPECT_FALSE(book.GetMainPage()->visible);
        EXPECT_TRUE(help.FindChild("prev_btn")->disabled);

        game.ClickOn(help.FindChild("next_btn"));
        // Two forward turns from page 0 reach page 2, the last one, which disables next.
        game.ClickOn(help.FindChild("next_btn"));
        EXPECT_EQ(help.GetPageIndex(), 2);
        EXPECT_FALSE(book.GetLastTurn().backward);
        EXPECT_EQ(book.GetLastTurn().kind, TCBoard_MainMenu::kTurnToHelp);
        EXPECT_TRUE(help.FindChild("next_btn")->disabled);
        game.ClickOn(help.FindChild("prev_btn"));
        EXPECT_EQ(help.GetPageIndex(), 1);
        EXPECT_TRUE(book.GetLastTurn().backward);
        EXPECT_TRUE(help.GetPages()[1]->visible);
        EXPECT_FALSE(help.GetPages()[2]->visible);

        game.ClickOn(help.FindChild("close"));
        EXPECT_FALSE(help.visible);
        EXPECT_TRUE(book.GetMainPage()->visible);
        // After closing, the book has no page and shows its main page.
        EXPECT_EQ(book.GetPage(), nullptr);
    }
}

TEST_F(HelpAndHiScores, TheHelpOfADayReturnsToThePauseMenu)
{
    Game game;
    ASSERT_TRUE(TheProfileStore().CreateProfile(L"Ada"));
    game.GetMainMenu()->TurnToPage(nullptr, true, TCBoard_MainMenu::kTurnToMain);
    // Day 2 is loaded, and its board is told it has finished loading, before the pause menu is
    // shown.
    game.StartLevel(2, false);
    game.WaitForLevelLoading();
    game.GetGameBoard()->OnLevelLoaded();
    TCBoard_EscapeMenu& menu = *game.GetEscapeMenu();
    TCBoard_Help& help = *game.GetHelp();
    menu.Show();
    game.ClickOn(menu.GetInnerDialog()->FindChild("right_page")->FindChild("help"));
    EXPECT_TRUE(help.visible);
    // The help is placed last among the manager's children.
    EXPECT_EQ(game.widgetManager->children.back(), &help);
    EXPECT_TRUE(help.GetPages()[0]->visible);
    // The help fades in over the pause menu, which fades back in when the help closes.
    const auto settle = [&game] {
        // 40 frames are taken as enough for either fade to finish, since the checks compare alpha
        // with exactly 1.
        for (int step = 0; step < 40; ++step)
            game.widgetManager->UpdateFrame();
    };
    game.widgetManager->UpdateFrame();
    EXPECT_LT(help.GetAlpha(), 1.0f);
    settle();
    EXPECT_EQ(help.GetAlpha(), 1.0f);

    game.ClickOn(help.FindChild("close"));
    game.widgetManager->UpdateFrame();
    EXPECT_LT(menu.GetAlpha(), 1.0f);
    settle();
    EXPECT_EQ(menu.GetAlpha(), 1.0f);
    EXPECT_FALSE(help.visible);
    EXPECT_TRUE(menu.visible);
    EXPECT_TRUE(menu.GetInnerDialog()->visible);
    // Closing the help turns the book backward to the pause menu's inner dialog, while the main
    // menu stays hidden.
    EXPECT_EQ(game.GetMainMenu()->GetLastTurn().page, menu.GetInnerDialog());
    EXPECT_TRUE(game.GetMainMenu()->GetLastTurn().backward);
    EXPECT_FALSE(game.GetMainMenu()->visible) << "never to the main menu";

    // Leaving the day, the book opens on its own main page again.
    game.actions = {[&] { game.ClickYes(); }};
    game.ClickOn(menu.GetInnerDialog()->FindChild("right_page")->FindChild("quit"));
    EXPECT_TRUE(game.GetMainMenu()->GetMainPage()->visible);
    EXPECT_EQ(game.GetMainMenu()->GetPage(), nullptr);
}

TEST_F(HelpAndHiScores, TheTablesShowEveryRowWithTheCurrentPlayersStandingOut)
{
    Game game;
    ASSERT_TRUE(TheProfileStore().CreateProfile(L"Ada"));
    TCBoard_MainMenu& book = *game.GetMainMenu();
    book.TurnToPage(nullptr, true, TCBoard_MainMenu::kTurnToMain);
    TCHiScoreTable& career = TheProfileStore().GetHiScoreTable(false);
    TCHiScoreTable& survival = TheProfileStore().GetHiScoreTable(true);
    // Rows are set directly: Ada in career row 0 and survival rows 1 and 12, an empty name in
    // career row 13, and Adam in survival row 13. This covers near names and empty rows.
    career[0] = {MakeName(L"Ada"), 900};
    career[13] = {MakeName(L""), 0};
    survival[1] = {MakeName(L"Ada"), 700};
    survival[12] = {MakeName(L"Ada"), 20};
    survival[13] = {MakeName(L"Adam"), 10};

    TCBoard_HiScores& hiScores = *game.GetHiScores();
    game.ClickOn(book.GetMainPage()->FindChild("hiscores"));
    EXPECT_TRUE(hiScores.GetInnerDialog()->visible);
    EXPECT_FALSE(book.GetMainPage()->visible);
    EXPECT_EQ(book.GetLastTurn().kind, TCBoard_MainMenu::kTurnToHiScores);
    EXPECT_FALSE(book.GetLastTurn().backward);

    // Widgets are named by table (0 for career on the left page, 1 for survival on the right)
    // followed by the unpadded row index, so line113 is survival row 13. Only rows whose name is
    // exactly the current player's are enabled, and an empty row shows no score, not even 0.
    struct Row {
        TCCandyWidget* page;
        const char* line;
        const char* score;
        std::wstring name, shown;
        bool enabled;
    } rows[] = {
        {hiScores.GetLeftPage(), "line00", "score00", L"Ada", L"900", true},
        {hiScores.GetLeftPage(), "line01", "score01", NameText(career[1].name), std::to_wstring(career[1].score), false},
        {hiScores.GetLeftPage(), "line013", "score013", L"", L"", false},
        {hiScores.GetRightPage(), "line11", "score11", L"Ada", L"700", true},
        {hiScores.GetRightPage(), "line112", "score112", L"Ada", L"20", true},
        {hiScores.GetRightPage(), "line113", "score113", L"Adam", L"10", false},
    };
    for (const Row& row : rows) {
        TCText* line = row.page->FindChild(row.line)->AsText();
        EXPECT_EQ(line->GetLabel(), row.name) << row.line;
        EXPECT_EQ(!line->disabled, row.enabled) << row.line;
        EXPECT_EQ(row.page->FindChild(row.score)->AsText()->GetLabel(), row.shown) << row.score;
    }

    game.ClickOn(hiScores.FindChild("close"));
    EXPECT_FALSE(hiScores.visible);
    EXPECT_FALSE(hiScores.GetInnerDialog()->visible);
    EXPECT_TRUE(book.GetMainPage()->visible);
}

} // namespace

namespace {

// The money of every career day's expert goal, as the shipped days ask for it.
int SumOfExpertGoals()
{
    int sum = 0;
    // Career days are the files l001 to l059, and each must give an expert value under
    // level/params. A missing value adds 0 after the failure is recorded.
    for (int level = 1; level <= 59; ++level) {
        // %03d pads the day number, so day 7 opens cfg\l007.xml.
        const XmlDocument day = OpenXmlFile(Nubra::StrFormat("cfg\\l%03d.xml", level).c_str());
        int expert = 0;
        EXPECT_TRUE(day && XmlGetInt(day->child("level").child("params"), "expert", expert)) << level;
        sum += expert;
    }
    return sum;
}

// The default tables are within reach: a beginner's first takings enter at the bottom, a strong
// player's beat every row.
TEST_F(HelpAndHiScores, TheDefaultTablesTakeABeginnerAtTheBottomAndAStrongPlayerAtTheTop)
{
    Game game;
    // The rank is the 0-based row where the score lands, and it must fall within minRank..maxRank.
    // A beginner's 60 must land at row 12 or 13, and a strong total at row 0.
    struct Case {
        const char* who;
        bool survival;
        int score;
        int minRank, maxRank;
    } cases[] = {
        {"a first career day at its goal", false, 60, 12, 13},
        {"every career day at its expert goal", false, SumOfExpertGoals(), 0, 0},
        {"a first survival day done", true, 100, 9, 13},
        {"a long survival run of the first cafe", true, 3000, 0, 0},
    };
    for (const Case& c : cases) {
        // Each case starts from the default tables, so scores from earlier cases cannot push it
        // down.
        TheProfileStore().ResetHiScores();
        const int rank = TheProfileStore().AddHiScore(c.survival, L"Ada", c.score);
        EXPECT_GE(rank, c.minRank) << c.who;
        EXPECT_LE(rank, c.maxRank) << c.who;
    }
}

} // namespace
