#pragma once
// The first day with its lessons, played in the real window with the shipped content by players
// of different paces: each click goes through SDL to where the object lies on screen, each tip is
// closed by its button, and the day must reach its debriefing whatever the pace. The player acts
// on what the game shows, counted in game steps, so a loaded machine changes nothing but the
// wall-clock time.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/WidgetManager.h"
#include "game/shell/ScriptedGame.h"
#include "game/shell/TCBoard_Briefing.h"
#include "game/shell/TCBoard_Career.h"
#include "game/shell/TCBoard_Debriefing.h"
#include "game/shell/TCBoard_MainMenu.h"
#include "game/shell/TCBoard_Splash.h"
#include "game/shell/TCMiniGame.h"
#include "game/shell/TCProfileStore.h"
#include "game/shell/TCShellScreens.h"
#include "game/sim/TCBoard_Game.h"
#include "game/sim/TCBoard_Game3.h"
#include "game/sim/TCClient.h"
#include "game/sim/TCItemList.h"
#include "game/sim/TCItemPart.h"
#include "game/sim/TCMoveItem.h"
#include "game/sim/TCPickItem.h"
#include "game/sim/TCTutorialScript.h"
#include "game/sim/TCWorker.h"
#include "tools/velmira-sim/SimBot.h"

namespace lessons {

constexpr int kStepsPerSecond = 100;
// The lessons' steps that matter here: the tip that asks to clean Anna's table, the quick-serve
// lesson's first, third and last clicks, the scene set anew after a broken chain, and the end of
// the script.
constexpr int kCleaningTip = 14;
constexpr int kFirstQuickServe = 34;
constexpr int kThirdQuickServe = 36;
constexpr int kLastQuickServe = 41;
constexpr int kSceneReset = 43;
constexpr int kLessonsEnd = 50;

// How a player goes through the day. Delays are game steps (100 a second).
struct Pace {
    const char* name;
    int readSteps;   // before a tip is closed
    int clickSteps;  // before an object the lesson opens is clicked
    bool waitForBoss; // clicks only once the boss has done the jobs before
    bool strayClicks; // clicks on what the lesson does not ask for first, and twice on what it asks for
    int breakAt; // the rule of the quick-serve lesson before which the chain breaks, once; 0 never
    int skipAt = 0; // the rule at which "Skip the tips" is clicked, a moment after it comes; 0 never
};

inline void PrintTo(const Pace& pace, std::ostream* out) { *out << pace.name; }

// What the day came to at a pace.
struct DayPlayed {
    bool finished = false;
    bool debriefed = false;
    bool won = false;
    std::set<int> rules;
    int ticksAfterReset = 0;
    int sceneResets = 0;
    int money = 0;
    // Anna's tidiness when the tip asks to clean her table.
    float tidinessToClean = -1.0f;
    // What a tip first covered of the drinks machine, an order bubble or another tip.
    std::string covered;
    bool skipped = false;
    // The screen's mean light as the quick-serve lesson begins, and a moment after the skip.
    double lightAtLesson = 0.0;
    double lightAfterSkip = -1.0;
    bool curtainAfterSkip = false;
};

class LessonGame : public fixtures::WindowedGame {
public:
    explicit LessonGame(const Pace& pace) : WindowedGame("FirstDayLessons"), pace_(pace) {}

    bool DrawDirtyStuff() override
    {
        ++draws_;
        return WindowedGame::DrawDirtyStuff();
    }

    void UpdateFrames() override
    {
        TCEngine3::UpdateFrames();
        if (day.finished)
            return;
        ++steps_;
        if (steps_ > kLimitSteps || steps_ - lastProgress_ > kStuckSteps || day.sceneResets > kMostResets) {
            ADD_FAILURE() << pace_.name << ": no end of the day after " << day.sceneResets
                          << " new starts of the quick-serve lesson; the lessons "
                          << (GetTutorial().IsRunning() ? "wait at rule " + std::to_string(GetTutorial().GetIndex())
                                                        : std::string("are over"))
                          << ", " << steps_ / kStepsPerSecond << " s of play; guests:" << Guests();
            Finish();
            return;
        }
        // The screens come with the end of loading.
        if (!MouseIdle() || !GetGameBoard() || !GetLevelScreens() || !GetMainMenu())
            return;
        Play();
    }

    DayPlayed day;

private:
    static constexpr int kLimitSteps = 900 * kStepsPerSecond;
    // Into the rule before the skip: a falling or rising curtain is part way.
    static constexpr int kSkipDelay = 30;
    static constexpr int kLookSteps = 50;
    // A loaded machine runs several steps a frame: the screen may lag the steps.
    static constexpr int kLookDraws = 3;
    // Tips that have stood this long have ended their slide in or out.
    static constexpr int kSettledSteps = 50;
    static constexpr int kStuckSteps = 120 * kStepsPerSecond;
    // A lesson that starts over again and again is locked as well.
    static constexpr int kMostResets = 3;

    void Finish()
    {
        day.finished = true;
        TCEngine::Shutdown();
    }

    // Who waits in the cafe, for what.
    static std::string Guests()
    {
        std::string text;
        for (const TCClient* client : GetPresentClients())
            text += " " + client->GetName() + "(state " + std::to_string(client->GetState()) + ", wants '" +
                    client->GetWantedItem() + "', " + std::to_string(client->GetOrdersLeft()) + " more)";
        return text;
    }

    bool MouseIdle() const { return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_MOUSEMOTION, SDL_MOUSEWHEEL) == 0; }

    static bool Shown(const TCCandyWidget* widget) { return widget && widget->IsVisibleInTree(); }

    void Play()
    {
        NoteProgress();
        if (SkipDue()) {
            SkipTheTips();
            return;
        }
        LookAfterSkip();
        if (wait_ > 0) {
            --wait_;
            return;
        }
        TCShellScreens* screens = GetLevelScreens();
        for (bool fail : {false, true})
            if (Shown(screens->GetDebriefing(fail))) {
                day.debriefed = true;
                day.won = !fail;
                day.money = GetGameBoard()->GetMoney();
                Finish();
                return;
            }
        if (Shown(GetSplash())) {
            ClickOn(GetSplash());
        } else if (!started_ && Shown(GetMainMenu()) && !GetMainMenu()->IsShowing() && Shown(GetMainMenu()->GetMainPage())) {
            ClickOn(FindBelow(GetMainMenu(), "career"));
        } else if (!started_ && Shown(GetCareer()) && !GetCareer()->IsShowing()) {
            started_ = true;
            ClickOn(FindBelow(GetCareer(), "play_button"));
        } else if (TCCandyWidget* comix = FindBelow(GetBoardWidget(), "comix"); Shown(comix)) {
            ClickOn(FindBelow(comix, "continue"));
        } else if (Shown(screens->GetBriefing())) {
            ClickOn(FindBelow(screens->GetBriefing(), "start"));
        } else if (GetGameBoard()->IsRunning() && !GetGameBoard()->IsLoading() && GetBoardWidget()->visible) {
            PlayDay();
            return;
        } else {
            return;
        }
        wait_ = pace_.readSteps;
    }

    void NoteProgress()
    {
        const int rule = GetTutorial().IsRunning() ? GetTutorial().GetIndex() : -1;
        // A rule that comes again (a lesson started over) asks for its clicks again.
        if (rule != lastRule_)
            clicked_.clear();
        if (rule != lastRule_ || GetGameBoard()->GetMoney() != lastMoney_) {
            lastRule_ = rule;
            lastMoney_ = GetGameBoard()->GetMoney();
            lastProgress_ = steps_;
            if (rule >= 0)
                day.rules.insert(rule);
            else if (GetTutorial().GetIndex() >= kLessonsEnd)
                day.rules.insert(kLessonsEnd);
            if (rule == kSceneReset + 1) {
                ++day.sceneResets;
                day.ticksAfterReset += CountTicks();
            }
            if (rule == kFirstQuickServe && day.lightAtLesson == 0.0)
                day.lightAtLesson = ScreenLight();
            if (rule == kCleaningTip && day.tidinessToClean < 0.0f)
                if (const auto* anna = dynamic_cast<const TCWorker*>(FindItemByName("worker01")))
                    day.tidinessToClean = anna->GetTidiness();
        }
    }

    void PlayDay()
    {
        if (GetTutorial().IsRunning()) {
            PlayLesson();
            return;
        }
        // The lessons are over: the guests they leave are served as the simulator's bot would.
        const auto* boss = dynamic_cast<const TCMoveItem*>(GetItemList().GetBoss());
        if (!boss || !boss->GetTargets().empty() || boss->IsBusy())
            return;
        const std::string errand = bot_.ChooseErrand();
        if (!errand.empty() && ClickObject(errand))
            wait_ = 10;
    }

    void PlayLesson()
    {
        if (day.covered.empty() && steps_ - lastProgress_ >= kSettledSteps)
            day.covered = WhatTipsCover();
        if (TCCandyWidget* button = OpenTipButton()) {
            if (button != tipSeen_) {
                tipSeen_ = button;
                wait_ = pace_.readSteps;
                return;
            }
            ClickOn(button);
            tipSeen_ = nullptr;
            wait_ = 5;
            return;
        }
        if (TCCandyWidget* piece = EnabledPiece()) {
            ClickOn(piece);
            wait_ = pace_.clickSteps;
            return;
        }
        const std::set<std::string>& open = GetTutorial().GetClickable();
        if (open.empty() || open == clicked_)
            return;
        const auto* boss = dynamic_cast<const TCMoveItem*>(GetItemList().GetBoss());
        if (pace_.waitForBoss && boss && (!boss->GetTargets().empty() || boss->IsBusy()))
            return;
        if (open != openSeen_) {
            openSeen_ = open;
            wait_ = pace_.clickSteps;
            if (pace_.breakAt == GetTutorial().GetIndex() && !day.rules.contains(kSceneReset))
                wait_ = 8 * kStepsPerSecond;
            return;
        }
        if (pace_.strayClicks && !strayDone_) {
            strayDone_ = true;
            Stray(open);
            return;
        }
        strayDone_ = false;
        if (!ClickObject(*open.begin()))
            return;
        clicked_ = open;
        if (pace_.strayClicks)
            ClickObject(*open.begin());
    }

    // A click on what the lesson does not ask for: a closed object, a closed piece or the floor.
    void Stray(const std::set<std::string>& open)
    {
        for (const char* name : {"trash_bin", "table02", "client_place03", "wash_stand"})
            if (!open.contains(name) && ClickObject(name))
                break;
        if (TCCandyWidget* tray = GetMiniGame()->GetTray(0); Shown(tray))
            ClickOn(tray);
        ClickAt(600, 600);
        wait_ = 3;
    }

    TCCandyWidget* Hud() const { return GetMiniGame()->GetParent(); }

    bool SkipDue() const
    {
        return !day.skipped && pace_.skipAt && GetTutorial().IsRunning() && GetTutorial().GetIndex() == pace_.skipAt &&
               steps_ - lastProgress_ >= kSkipDelay;
    }

    void SkipTheTips()
    {
        ClickOn(FindBelow(Hud(), "skip"));
        day.skipped = true;
        skipStep_ = steps_;
        skipDraw_ = draws_;
    }

    // A moment after the skip, once frames since have reached the screen: what the player sees.
    void LookAfterSkip()
    {
        if (!day.skipped || day.lightAfterSkip >= 0.0 || steps_ - skipStep_ < kLookSteps || draws_ - skipDraw_ < kLookDraws)
            return;
        day.lightAfterSkip = ScreenLight();
        day.curtainAfterSkip = Shown(FindBelow(Hud(), "tutor_reset_widget"));
    }

    // The mean of the screen's channels, 0 to 255.
    double ScreenLight() const
    {
        auto* screen = dynamic_cast<Nubra::MemoryImage*>(widgetManager->screenImage);
        if (!screen || !screen->GetBits())
            return 0.0;
        const uint32_t* bits = screen->GetBits();
        const int count = screen->GetWidth() * screen->GetHeight();
        double sum = 0.0;
        for (int i = 0; i < count; ++i)
            sum += double((bits[i] >> 16 & 0xFF) + (bits[i] >> 8 & 0xFF) + (bits[i] & 0xFF)) / 3.0;
        return count ? sum / count : 0.0;
    }

    // The first of the drinks machine, a counter guest's order bubble and the other tips that a
    // shown tip covers, empty for none.
    std::string WhatTipsCover() const
    {
        std::vector<std::pair<std::string, Nubra::Rect>> kept;
        const Nubra::Point board = GetBoardWidget()->GetAbsPos();
        for (const char* name : {"colamachine", "status_bubble_client01", "status_bubble_client02", "status_bubble_client03"})
            if (const TCItem* item = FindItemByName(name); item && item->IsVisible())
                for (const auto& part : item->GetParts())
                    if (part->IsDrawable()) {
                        Nubra::Rect at = part->GetOutline();
                        kept.emplace_back(name, Nubra::Rect(at.x + board.x, at.y + board.y, at.width, at.height));
                    }
        for (Nubra::Widget* widget : FindBelow(Hud(), "tutorial")->children) {
            auto* tip = dynamic_cast<TCCandyWidget*>(widget);
            if (!Shown(tip))
                continue;
            const Nubra::Point at = tip->GetAbsPos();
            const Nubra::Rect area(at.x, at.y, tip->width, tip->height);
            for (const auto& [name, rect] : kept)
                if (const Nubra::Rect overlap = area.Intersection(rect); overlap.width > 0 && overlap.height > 0)
                    return tip->GetName() + " covers " + name;
            kept.emplace_back(tip->GetName(), area);
        }
        return {};
    }

    // The button of a tip that waits to be closed.
    TCCandyWidget* OpenTipButton() const
    {
        TCCandyWidget* tips = FindBelow(Hud(), "tutorial");
        if (!tips)
            return nullptr;
        for (Nubra::Widget* widget : tips->children) {
            auto* tip = dynamic_cast<TCCandyWidget*>(widget);
            if (!Shown(tip))
                continue;
            if (TCCandyWidget* ok = tip->FindChild("ok"); Shown(ok))
                return ok;
        }
        return nullptr;
    }

    TCCandyWidget* EnabledPiece() const
    {
        const TCMiniGame* miniGame = GetMiniGame();
        for (const TCMiniGameModel::Piece& piece : miniGame->GetModel().GetPieces())
            if (piece.enabled)
                return miniGame->GetTray(piece.slot);
        return nullptr;
    }

    int CountTicks() const
    {
        int ticks = 0;
        for (const auto& item : GetItemList().GetItems())
            if (const auto* pick = dynamic_cast<const TCPickItem*>(item.get()))
                ticks += int(pick->IsCheckmarkShown(0)) + int(pick->IsCheckmarkShown(1));
        return ticks;
    }

    // A point of the board where a click reaches the object: inside its region and claimed by
    // no object before it in the order the board asks them.
    static std::optional<Nubra::Point> ClickPoint(const TCPickItem& item)
    {
        const auto& region = item.GetRegion();
        if (region.empty() || !item.IsActive() || !item.IsVisible())
            return std::nullopt;
        auto [minX, maxX] = std::minmax_element(region.begin(), region.end(), [](auto a, auto b) { return a.x < b.x; });
        auto [minY, maxY] = std::minmax_element(region.begin(), region.end(), [](auto a, auto b) { return a.y < b.y; });
        const Nubra::Point centre{(minX->x + maxX->x) / 2, (minY->y + maxY->y) / 2};
        std::optional<Nubra::Point> best;
        long bestDistance = 0;
        for (int y = minY->y; y <= maxY->y; y += 3)
            for (int x = minX->x; x <= maxX->x; x += 3) {
                const Nubra::Point point{x, y};
                if (!item.HitTest(point))
                    continue;
                const TCBoardItem* first = nullptr;
                GetItemList().ForEachPickable([&](TCBoardItem& other) {
                    if (!first && other.IsPickable(other.HitTest(point)))
                        first = &other;
                });
                const long distance = long(x - centre.x) * (x - centre.x) + long(y - centre.y) * (y - centre.y);
                if (first == &item && (!best || distance < bestDistance)) {
                    best = point;
                    bestDistance = distance;
                }
            }
        return best;
    }

    bool ClickObject(const std::string& name)
    {
        const TCPickItem* item = FindPickItemByName(name);
        const std::optional<Nubra::Point> point = item ? ClickPoint(*item) : std::nullopt;
        if (!point)
            return false;
        const Nubra::Point origin = GetBoardWidget()->GetAbsPos();
        ClickAt(origin.x + point->x, origin.y + point->y);
        return true;
    }

    Pace pace_;
    SimBot bot_;
    int steps_ = 0;
    int wait_ = 0;
    bool started_ = false;
    bool strayDone_ = false;
    int lastRule_ = -2;
    int lastMoney_ = 0;
    int lastProgress_ = 0;
    int skipStep_ = 0;
    int draws_ = 0;
    int skipDraw_ = 0;
    const TCCandyWidget* tipSeen_ = nullptr;
    std::set<std::string> openSeen_, clicked_;
};

class FirstDayTest : public ::testing::TestWithParam<Pace> {
protected:
    // The profile store takes its folder on first use: one private home for every pace.
    static void SetUpTestSuite()
    {
        data_ = std::make_unique<fixtures::PrivateHome>("XDG_DATA_HOME");
        config_ = std::make_unique<fixtures::PrivateHome>("XDG_CONFIG_HOME");
    }
    static void TearDownTestSuite()
    {
        config_.reset();
        data_.reset();
    }

    static inline std::unique_ptr<fixtures::PrivateHome> data_, config_;
};

// The day played at a pace by a new player in a window.
inline DayPlayed PlayFirstDay(const Pace& pace)
{
    const auto previous = std::filesystem::current_path();
    // The pack as the build lays it beside the game.
    setenv("VELMIRA_DATA_ROOT", (previous / "../game/").c_str(), 1);
    // A new player, in a window: the career offers the first day.
    TCProfileStore& store = TheProfileStore();
    std::filesystem::remove(store.Path());
    store.Load();
    store.Header().windowed = 1;
    EXPECT_TRUE(store.CreateProfile(L"Ada"));
    EXPECT_TRUE(store.SaveTables());

    auto* game = new LessonGame(pace);
    game->Init();
    // The player's pace is counted in game steps: the loop may run them faster than the clock.
    game->updateMultiplier = 8.0;
    game->Start();
    const DayPlayed day = game->day;
    delete game;
    unsetenv("VELMIRA_DATA_ROOT");
    std::filesystem::current_path(previous);
    return day;
}

inline std::string PaceName(const ::testing::TestParamInfo<Pace>& info)
{
    std::string name = info.param.name;
    std::replace(name.begin(), name.end(), ' ', '_');
    return name;
}

} // namespace lessons
