// The whole game in a real window: the player picks survival from the main menu by clicks and
// chooses a cafe; the simulation's player serves the guests by clicks through the days the cafe
// describes, each shown on the clock, then leaves them be until the cafe closes under its splash;
// the hi-score page follows with the takings, which stand in the file the game saved.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "VirtualDisplay.h"
#include "engine/core/TCLocalization.h"
#include "game/shell/PrefFile.h"
#include "game/shell/ScriptedGame.h"
#include "game/shell/ShellControls.h"
#include "engine/ui/TCText.h"
#include "game/shell/TCBoard_Briefing.h"
#include "game/shell/TCBoard_HiScores.h"
#include "game/shell/TCBoard_MainMenu.h"
#include "game/shell/TCBoard_Splash.h"
#include "game/shell/TCBoard_Survival.h"
#include "game/shell/TCEngine3.h"
#include "game/shell/TCProfileStore.h"
#include "game/shell/TCShellScreens.h"
#include "game/sim/TCBoard_Game.h"
#include "game/sim/TCBoard_Game3.h"
#include "game/sim/TCPickItem.h"
#include "tools/velmira-sim/SimBot.h"

namespace {

// Clicks come as the window system reports them.
class SurvivalGame : public fixtures::ScriptedGame {
public:
    SurvivalGame() : ScriptedGame("SurvivalDay", std::chrono::seconds(120)) {}

    // While serving, the simulation's player runs the cafe through the window: each errand it
    // chooses is a click on a point of the object's shape.
    void UpdateFrames() override
    {
        ScriptedGame::UpdateFrames();
        if (!serving || !Idle())
            return;
        if (const TCPickItem* item = bot.NextClick())
            if (const std::optional<Nubra::Point> point = PointOn(*item))
                for (plat::MessageKind kind : {plat::MessageKind::MouseMove, plat::MessageKind::LButtonDown,
                                               plat::MessageKind::LButtonUp})
                    input.pending.push_back({kind, point->x, point->y});
    }

    // A click at the middle of the widget.
    void ClickOn(const Nubra::Widget* widget)
    {
        const auto [x, y] = MiddleOf(widget);
        for (plat::MessageKind kind : {plat::MessageKind::MouseMove, plat::MessageKind::LButtonDown, plat::MessageKind::LButtonUp})
            input.pending.push_back({kind, x, y});
    }
    bool Idle() const { return input.pending.empty(); }

    apptest::ScriptedEvents input;
    SimBot bot;
    bool serving = false;

private:
    // The middle of the shape's corners when it lies inside the shape, else the first point
    // inside, row by row.
    static std::optional<Nubra::Point> PointOn(const TCPickItem& item)
    {
        const std::vector<Nubra::Point>& corners = item.GetRegion();
        if (corners.empty())
            return std::nullopt;
        Nubra::Point low = corners.front(), high = corners.front(), sum{0, 0};
        for (const Nubra::Point& corner : corners) {
            low = {std::min(low.x, corner.x), std::min(low.y, corner.y)};
            high = {std::max(high.x, corner.x), std::max(high.y, corner.y)};
            sum = {sum.x + corner.x, sum.y + corner.y};
        }
        const Nubra::Point middle{sum.x / int(corners.size()), sum.y / int(corners.size())};
        if (item.HitTest(middle))
            return middle;
        for (int y = low.y; y <= high.y; y += 2)
            for (int x = low.x; x <= high.x; x += 2)
                if (item.HitTest({x, y}))
                    return Nubra::Point{x, y};
        return std::nullopt;
    }
};

TCHiScoreTable StoredSurvivalTable()
{
    std::ifstream file(TheProfileStore().Path(), std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (bytes.size() < pref::kHeaderSize + pref::kTableSize)
        return {};
    return DecodeTable(std::span(bytes).subspan(pref::kHeaderSize, pref::kTableSize));
}

// What the display's text of that path shows now; empty when it is not on screen.
std::wstring Shown(TCBoard_Game3& board, std::initializer_list<const char*> path)
{
    auto* widget = dynamic_cast<TCCandyWidget*>(board.GetHud());
    for (const char* name : path)
        widget = widget ? FindBelow(widget, name) : nullptr;
    TCText* text = widget ? widget->AsText() : nullptr;
    return text && text->IsVisibleInTree() ? text->GetDisplayedText() : std::wstring();
}

bool Holds(const TCHiScoreTable& table, const std::wstring& name, int32_t score)
{
    return std::any_of(table.begin(), table.end(),
                       [&](const TCHiScoreRow& row) { return NameText(row.name) == name && row.score == score; });
}

TEST(SurvivalDay, FromTheMainMenuByClicksToTheHiScoreTable)
{
    if (!OnVirtualDisplay())
        GTEST_SKIP() << "needs a display";
    const auto previous = std::filesystem::current_path();
    // The pack as the build lays it beside the game, with the pictures drawn for it.
    setenv("VELMIRA_DATA_ROOT", (previous / "../game/").c_str(), 1);
    // The game's file of its own, apart from the headless tests' that may run meanwhile. The
    // store takes its folder on first use, so no other test may run before this one in this
    // program.
    setenv("XDG_DATA_HOME", (std::string(std::getenv("XDG_DATA_HOME")) + "/survival-day").c_str(), 1);
    // A player who plays in a window; the career has not yet opened the other cafes.
    std::filesystem::remove(TheProfileStore().Path());
    // Its tables start from the game's own defaults, as the game's start would write them.
    TCLocalization texts;
    texts.Load((previous / "../game/cfg/loc.xml").c_str());
    TheProfileStore().SetTextSource([&texts](const std::string& id) { return texts.GetText(id); });
    TheProfileStore().Load();
    TheProfileStore().Header().windowed = 1;
    ASSERT_TRUE(TheProfileStore().CreateProfile(L"Ada"));

    auto* game = new SurvivalGame();
    TCBoard_Game3* board = nullptr;
    int dayFrames = 0, splashFrames = 0, pageFrames = 0, takings = 0;
    game->steps = {
        {"the splash", [&] { return game->GetSplash() && game->GetSplash()->visible; }, nullptr},
        {"the main menu, clicking through the splash",
         [&] {
             if (game->GetMainMenu()->visible && !game->GetSplash()->visible)
                 return true;
             if (game->Idle())
                 game->ClickOn(game->GetSplash());
             return false;
         },
         [&] { game->ClickOn(game->GetMainMenu()->GetMainPage()->FindChild("survival")); }},
        {"the survival screen", [&] { return game->GetSurvival()->visible && game->Idle(); },
         [&] { game->ClickOn(FindBelow(game->GetSurvival(), "cafe1_button")); }},
        {"the first cafe chosen", [&] { return game->Idle(); },
         [&] { game->ClickOn(FindBelow(game->GetSurvival(), "play_button")); }},
        {"the day's briefing",
         [&] {
             board = game->GetGameBoard();
             return board->IsRunning() && game->GetLevelScreens()->GetBriefing()->IsVisibleInTree() && game->Idle();
         },
         [&] { game->ClickOn(FindBelow(game->GetLevelScreens()->GetBriefing(), "start")); }},
        {"the first day under way, on the clock",
         [&] {
             board = game->GetGameBoard();
             return board->IsRunning() && game->GetBoardWidget()->visible &&
                    Shown(*board, {"left_survival_part", "day"}) == L"Day 1";
         },
         [&] {
             EXPECT_TRUE(board->IsSurvival());
             EXPECT_EQ(board->GetLevel(), 1);
             game->serving = true;
             game->updateMultiplier = 5.0;
         }},
        {"the second day on the clock, earned by serving",
         [&] { return Shown(*board, {"left_survival_part", "day"}) == L"Day 2" && ++dayFrames > 30; },
         [&] {
             EXPECT_GE(board->GetMoney(), 100) << "the first day's takings";
             EXPECT_TRUE(game->TakeScreenshot());
         }},
        {"the days the cafe describes served, the fourth begun",
         [&] { return Shown(*board, {"left_survival_part", "day"}) == L"Day 4"; },
         [&] {
             // Nobody serves from here on: the guests leave unhappy and the cafe closes.
             game->serving = false;
             game->updateMultiplier = 25.0;
         }},
        {"the cafe closing under its splash", [&] { return board->IsLevelOverShown(); },
         [&] {
             game->updateMultiplier = 1.0;
             takings = board->GetMoney();
             EXPECT_EQ(Shown(*board, {"surv_end_splash", "text"}), L"The cafe closes");
             EXPECT_EQ(Shown(*board, {"surv_end_splash", "result"}),
                       L"Day " + std::to_wstring(board->GetDay()) + L": $" + std::to_wstring(takings) + L" taken");
             EXPECT_EQ(board->GetDay(), 4);
             EXPECT_GE(takings, 450) << "the first three days' takings";
             EXPECT_FALSE(board->IsFinished()) << "the splash stands before the scores come";
         }},
        {"the splash landed", [&] { return board->GetLevelTime() > 0.0 && ++splashFrames > 60; },
         [&] { EXPECT_TRUE(game->TakeScreenshot()); }},
        {"the hi-score page",
         [&] { return board->IsFinished() && game->GetHiScores()->IsVisibleInTree() && ++pageFrames > 30; },
         [&] {
             EXPECT_FALSE(game->GetBoardWidget()->visible);
             EXPECT_FALSE(game->GetSurvival()->visible);
             EXPECT_TRUE(game->TakeScreenshot());
             game->EndRun();
         }},
    };
    game->Init();
    game->Start();
    const bool done = game->Done();
    delete game;
    unsetenv("VELMIRA_DATA_ROOT");
    std::filesystem::current_path(previous);

    ASSERT_TRUE(done);
    EXPECT_TRUE(Holds(TheProfileStore().GetHiScoreTable(true), L"Ada", takings));
    EXPECT_TRUE(Holds(StoredSurvivalTable(), L"Ada", takings)) << "saved as the day ended";
}

} // namespace
