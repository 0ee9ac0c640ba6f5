// A day of each cafe, played in the real window with the shipped content by clicks alone: a player
// that runs the cafe well chooses each errand, and the clicks reach the game as the window system
// sends them. Along the way every guest shows her own order over her from the moment she comes
// in, every click becomes one of the boss's jobs, and a guest who is brought what she wants is
// served.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "VirtualDisplay.h"
#include "engine/core/TCDebugSettings.h"
#include "game/shell/ScriptedGame.h"
#include "game/shell/ShellControls.h"
#include "game/shell/TCBoard_Briefing.h"
#include "game/shell/TCEngine3.h"
#include "game/shell/TCProfileStore.h"
#include "game/shell/TCShellScreens.h"
#include "game/sim/PolygonRegion.h"
#include "game/sim/TCBoard_Game3.h"
#include "game/sim/TCClient.h"
#include "game/sim/TCIHands.h"
#include "game/sim/TCItemList.h"
#include "game/sim/TCItemPart.h"
#include "game/sim/TCMoveItem.h"
#include "game/sim/TCPickItem.h"
#include "game/sim/TCStatusItems.h"
#include "tools/velmira-sim/SimBot.h"

namespace {

// Frames a state may take to show on screen: the bubble follows its guest on its next update.
constexpr int kFramesToShow = 3;
// Frames a click may take to reach the boss's jobs.
constexpr int kFramesToQueue = 10;
// The boss stands this long with a job he could do before the test calls him idle.
constexpr int kIdleFrames = 30;

// The boss and what a player sees of him.
TCMoveItem* Boss() { return dynamic_cast<TCMoveItem*>(GetItemList().GetBoss()); }

std::string HandsOf(const TCMoveItem& boss)
{
    const auto* hands = dynamic_cast<const TCIHands*>(&boss);
    return hands ? hands->GetHandItem(TCIHands::kPrimary) + "|" + hands->GetHandItem(TCIHands::kSecondary) : "";
}

bool Holds(const TCMoveItem& boss, const TCClient& client)
{
    const auto* hands = dynamic_cast<const TCIHands*>(&boss);
    return hands && (client.WantsItem(hands->GetHandItem(TCIHands::kPrimary)) ||
                     client.WantsItem(hands->GetHandItem(TCIHands::kSecondary)));
}

// What is wrong with the guest's bubble now; empty when it shows her state over her.
std::string BubbleFault(const TCClient& client)
{
    std::string text;
    if (!client.IsVisible() || !client.HasStatus() || !client.GetBubbleText(text))
        return {};
    const auto* bubble = dynamic_cast<const TCStatus_Bubble*>(FindItemByName("status_bubble_" + client.GetName()));
    if (!bubble)
        return "has no bubble";
    if (!bubble->IsShown() || !bubble->IsVisible())
        return "shows no bubble for '" + text + "'";
    if (bubble->GetPosition() != client.GetPosition())
        return "has her bubble elsewhere";
    const TCItemPart* product = bubble->FindPart("status_production");
    if (text != "scandal" && (bubble->GetProduct() != text || !product || !product->IsShown()))
        return "wants '" + text + "' but her bubble shows '" + bubble->GetProduct() + "'";
    return {};
}

// A point of the object where a click picks it and nothing else.
std::optional<Nubra::Point> ClickPoint(TCBoard_Game3& board, const TCPickItem& item)
{
    const std::vector<Nubra::Point>& region = item.GetRegion();
    if (region.empty())
        return std::nullopt;
    Nubra::Point low = region.front(), high = region.front();
    for (const Nubra::Point& corner : region) {
        low = {std::min(low.x, corner.x), std::min(low.y, corner.y)};
        high = {std::max(high.x, corner.x), std::max(high.y, corner.y)};
    }
    // From the middle outwards, so the click lands where a player would click.
    const Nubra::Point middle{(low.x + high.x) / 2, (low.y + high.y) / 2};
    for (int reach = 0; reach < std::max(high.x - low.x, high.y - low.y); reach += 4)
        for (const Nubra::Point offset : {Nubra::Point{0, reach}, Nubra::Point{0, -reach}, Nubra::Point{reach, 0},
                                          Nubra::Point{-reach, 0}}) {
            const Nubra::Point point{middle.x + offset.x, middle.y + offset.y};
            if (board.PickAt(point) == static_cast<const TCBoardItem*>(&item))
                return point;
        }
    return std::nullopt;
}

class CafeDay : public fixtures::ScriptedGame {
public:
    CafeDay() : ScriptedGame("CafeDay", std::chrono::seconds(200)) {}

    void Click(Nubra::Point at)
    {
        for (Uint32 type : {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event event{};
            event.type = type;
            if (type == SDL_MOUSEMOTION) {
                event.motion.windowID = SDL_GetWindowID(window.Handle());
                event.motion.x = at.x;
                event.motion.y = at.y;
            } else {
                event.button.windowID = SDL_GetWindowID(window.Handle());
                event.button.button = SDL_BUTTON_LEFT;
                event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
                event.button.clicks = 1;
                event.button.x = at.x;
                event.button.y = at.y;
            }
            SDL_PushEvent(&event);
        }
    }
    void ClickOn(const Nubra::Widget* widget) { Click(MiddleOf(widget)); }

    // One frame of the day: what the player sees is checked, then the player acts.
    void Play()
    {
        TCMoveItem* boss = Boss();
        TCBoard_Game3* board = GetGameBoard();
        // An ended day takes no more clicks: its result is decided.
        if (!boss || !board->IsRunning() || board->IsFinished() || board->IsLevelOverShown())
            return;
        ++frame_;
        CheckBubbles();
        CheckJobs(*boss);
        if (!pending_ && boss->GetTargets().empty() && !boss->IsBusy())
            GiveErrand(*board, *boss);
    }

    int errands = 0;
    int served = 0;

private:
    void CheckBubbles()
    {
        for (const TCClient* client : GetPresentClients()) {
            const std::string fault = BubbleFault(*client);
            int& frames = bubbleFaults_[client->GetName()];
            frames = fault.empty() ? 0 : frames + 1;
            if (frames == kFramesToShow)
                ADD_FAILURE() << client->GetName() << " " << fault;
        }
    }

    void CheckJobs(const TCMoveItem& boss)
    {
        if (pending_) {
            // The click is the boss's job, or done at once where he stood.
            const bool queued = !boss.GetTargets().empty() || boss.IsMoving() || HandsOf(boss) != pending_->hands;
            if (queued) {
                job_ = pending_;
                pending_.reset();
            } else if (frame_ - pending_->frame > kFramesToQueue) {
                ADD_FAILURE() << "the click on " << pending_->target << " was lost";
                pending_.reset();
            }
        }
        if (job_ && boss.GetTargets().empty() && !boss.IsBusy())
            FinishJob(boss);
        // A job waits while the boss stands, and the guest he waits for does not choose.
        const bool stands = !boss.GetTargets().empty() && !boss.IsBusy() && !boss.WaitsFor(*boss.GetTargets().front());
        idleFrames_ = stands ? idleFrames_ + 1 : 0;
        if (idleFrames_ == kIdleFrames)
            ADD_FAILURE() << "the boss stands idle before " << boss.GetTargets().front()->GetName();
    }

    // A guest brought what she wants has it.
    void FinishJob(const TCMoveItem& boss)
    {
        for (const TCClient* client : GetPresentClients())
            if (client->GetPlaceName() == job_->target) {
                if (client->IsWaiting() && Holds(boss, *client))
                    ADD_FAILURE() << "the boss holds " << HandsOf(boss) << " at " << job_->target << ", who wants "
                                  << client->GetWantedItem() << ", and does not serve her";
                else if (job_->hands != HandsOf(boss))
                    ++served;
            }
        job_.reset();
    }

    void GiveErrand(TCBoard_Game3& board, const TCMoveItem& boss)
    {
        const std::string errand = bot_.ChooseErrand();
        TCPickItem* item = errand.empty() ? nullptr : FindPickItemByName(errand);
        if (!item)
            return;
        const std::optional<Nubra::Point> at = ClickPoint(board, *item);
        if (!at) {
            ADD_FAILURE() << errand << " cannot be clicked anywhere";
            return;
        }
        Click(*at);
        ++errands;
        pending_ = Job{errand, HandsOf(boss), frame_};
    }

    struct Job {
        std::string target;
        std::string hands;
        int frame = 0;
    };

    SimBot bot_;
    int frame_ = 0;
    int idleFrames_ = 0;
    std::optional<Job> pending_;
    std::optional<Job> job_;
    std::map<std::string, int> bubbleFaults_;
};

class DayInEachCafe : public ::testing::TestWithParam<int> {};

TEST_P(DayInEachCafe, EveryOrderShowsAndEveryCarriedOrderIsServed)
{
    if (!OnVirtualDisplay())
        GTEST_SKIP() << "needs a display";
    const auto previous = std::filesystem::current_path();
    setenv("VELMIRA_DATA_ROOT", (previous / "../game/").c_str(), 1);
    static fixtures::PrivateHome home("XDG_DATA_HOME");
    TheProfileStore().Load();
    TheProfileStore().Header().windowed = 1;
    TheProfileStore().CreateProfile(L"Ada");
    TCDebugSettings& settings = DebugSettings();
    settings.NoMainMenu = true;
    settings.DbgScene = GetParam();

    auto* game = new CafeDay();
    TCBoard_Game3* board = nullptr;
    bool won = false;
    game->steps = {
        {"the day's briefing",
         [&] {
             board = game->GetGameBoard();
             return board && board->IsRunning() && game->GetLevelScreens()->GetBriefing()->IsVisibleInTree();
         },
         [&] { game->ClickOn(FindBelow(game->GetLevelScreens()->GetBriefing(), "start")); }},
        {"the day's end",
         [&] {
             game->Play();
             return board->IsFinished();
         },
         [&] {
             won = board->GetResultCode() == TCBoard_Game3::kResultGoal ||
                   board->GetResultCode() == TCBoard_Game3::kResultExpert;
             game->EndRun();
         }},
    };
    game->updateMultiplier = 2.0;
    game->Init();
    game->Start();
    const bool done = game->Done();
    const int errands = game->errands, served = game->served;
    delete game;
    settings.NoMainMenu = false;
    unsetenv("VELMIRA_DATA_ROOT");
    std::filesystem::current_path(previous);

    ASSERT_TRUE(done);
    EXPECT_GT(errands, 0);
    EXPECT_GT(served, 0);
    EXPECT_TRUE(won) << "a day played this well is won";
}

// The first, second and third cafe.
INSTANTIATE_TEST_SUITE_P(Cafes, DayInEachCafe, ::testing::Values(5, 22, 55));

} // namespace
