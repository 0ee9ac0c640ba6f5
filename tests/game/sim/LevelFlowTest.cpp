/*
 * Tests for how a TCBoard_Game3 level starts, plays, ends and hands over its result, driven
 * through fake screens and a fake display. The fixture writes a config, a scene and a level file,
 * loads the board config and attaches a FakeScreens. FakeScreens, the RecordingHost and the
 * optional TraceHud all append to one shared Trace, so each test checks both the board's own state
 * and the ordered lines they record. Tests start a level with StartLevelLoad and advance it with
 * Step, which runs 100 Update calls per simulated second. The tutorial stays off unless a test
 * switches it on.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "BoardFixtures.h"
#include "ItemFixtures.h"
#include "engine/core/Log.h"
#include "engine/core/TCDebugSettings.h"
#include "game/sim/TCHudView.h"
#include "game/sim/TCBoard_Game3.h"
#include "game/sim/TCClient.h"
#include "game/sim/TCLevelScreens.h"
#include "game/sim/TCTutorialScript.h"

namespace simtest {
namespace {

// The shell's screens as a trace; the briefing pauses the board as the real one does.
class FakeScreens : public TCLevelScreens {
public:
    // Holds references only, so the trace and the board must outlive this object; the fixture
    // declares both before screens_.
    FakeScreens(Trace& trace, TCBoardCore& board) : trace_(trace), board_(board) {}
    // Adds no trace line, so no test can see when the board is shown.
    void ShowGameBoard() override { board_.SetShown(true); }
    void ShowBriefing() override
    {
        trace_.push_back("briefing");
        // With the board paused, Step leaves level time at 0 until Resume is called; tests that
        // never call Resume set briefingPauses to false.
        if (briefingPauses)
            board_.Pause();
    }
    void ShowResult(Result result) override
    {
        // Any result other than Success or Failure is written as "survival", the line the survival
        // tests count.
        trace_.push_back(result == Result::Success ? "success" : result == Result::Failure ? "failure" : "survival");
    }
    bool ShowComix(const std::string& name, std::function<void()> onEnd) override
    {
        trace_.push_back("comix " + name);
        // Keeps the end callback instead of running it, so a test decides when the cut scene ends
        // by calling comixEnd; returning true reports the comix as shown.
        comixEnd = std::move(onEnd);
        return true;
    }
    bool IsComixVisible() const override { return false; }
    void ShowMessageBox(const std::string& name) override { trace_.push_back("box " + name); }
    void ShowUpgradeShop() override { trace_.push_back("shop"); }
    // Escape closes dialogs while this is true and opens the menu otherwise, as
    // EscapeOpensTheMenuOrClosesWhatIsOpen drives it.
    bool IsLevelDialogVisible() const override { return dialogUp; }
    void ShowEscapeMenu() override { trace_.push_back("escape menu"); }
    void HideLevelDialogs() override { trace_.push_back("hide dialogs"); }
    void ClearMiniGame() override {}
    void LoadMiniGameLevel(const TCMiniGameParams&) override {}
    void AddMiniGamePiece(int kind) override { trace_.push_back("piece " + std::to_string(kind)); }
    void EnableMiniGamePiece(int piece) override { trace_.push_back("enable piece " + std::to_string(piece)); }
    void EnableAllMiniGamePieces() override { trace_.push_back("pieces off"); }
    int EnterSurvivalScore(int money) override
    {
        trace_.push_back("score " + std::to_string(money));
        // The rank decides which page follows: the survival test expects "hiscores" for rank 3 and
        // "survival board" for rank 14.
        return rank;
    }
    void ShowSurvivalBoard() override { trace_.push_back("survival board"); }
    void ShowHiScores() override { trace_.push_back("hiscores"); }
    void ReportCareerResult(int code, int money, int level) override
    {
        // Written as "career code money level"; for example, code 1 with 35 money on level 1 gives
        // "career 1 35 1".
        trace_.push_back("career " + std::to_string(code) + " " + std::to_string(money) + " " + std::to_string(level));
    }
    // Ignores the level number; the upgrade-shop rows set newest to say whether the finished level
    // counts as the newest one.
    bool IsNewestLevel(int) const override { return newest; }
    // hints is indexed by bonus kind; its five slots cover kinds 0 to 4.
    bool GetBonusHint(int kind) const override { return hints[kind]; }
    void SetBonusHint(int kind) override { hints[kind] = true; }
    void SaveProfile() override { trace_.push_back("save"); }

    bool briefingPauses = true;
    bool dialogUp = false;
    bool newest = true;
    int rank = 1;
    // Starts all false, so a true slot shows that the board itself asked for that kind's hint.
    bool hints[5] = {};
    std::function<void()> comixEnd;

private:
    Trace& trace_;
    TCBoardCore& board_;
};

// What the level flow shows on the display, into the trace as "hud ...".
class TraceHud : public TCHudView {
public:
    explicit TraceHud(Trace& trace) : trace_(trace) {}
    void ShowDisplay(bool show) override { Note(show ? "shown" : "hidden"); }
    void StartLevelDisplay(bool survival) override { Note(survival ? "start survival" : "start career"); }
    void EndLevelDisplay() override { Note("end"); }
    void ShowGoalSplash() override { Note("goal splash"); }
    void ShowExpertSplash() override { Note("expert splash"); }
    void ShowSurvivalEnd() override { Note("survival end"); }
    void SetLives(int lives) override { Note("lives " + std::to_string(lives)); }
    void ShowUpgradeButton(bool show) override { Note(show ? "upgrade on" : "upgrade off"); }
    void ShowGlobalClean() override { Note("global clean"); }
    // Truncates to whole seconds, so a freeze of 8.0 seconds reads "hud freeze 8".
    void ShowFreeze(float seconds) override { Note("freeze " + std::to_string(int(seconds))); }
    void ShowSmiles() override { Note("smiles"); }
    void RefreshAchievements(const TCTaskCounts& counts) override
    {
        // Shows only the first task's counts as remaining/target; with coin='2' this reads "tasks
        // 2/2", then "tasks 1/2" after one task is counted.
        Note("tasks " + std::to_string(counts[0].remaining) + "/" + std::to_string(counts[0].target));
    }
    // A shown message reads "+id" and a hidden one "-id".
    void ShowTutorialMessage(const std::string& id, bool show) override { Note((show ? "+" : "-") + id); }
    void HideTutorialMessages() override { Note("messages hidden"); }
    void ShowSkipTutorial(bool show) override { Note(show ? "skip on" : "skip off"); }
    void SetPointerAlpha(float) override {}
    void ReleasePointer() override {}

private:
    void Note(const std::string& line) { trace_.push_back("hud " + line); }
    Trace& trace_;
};

// Coin bonus pays 10 or 20 by strength, or 15 and 30 with the money upgrade applied; the ice bonus
// freezes for 4 seconds per unit of strength, 8 for strength 2, as
// MiniGameBonusesPayCoinAndFreezeByStrength checks.
constexpr const char* kConfig = R"(<root><level valBonusCoin3="10" valBonusCoin4="20" valBonusCoin3Upgrade="15"
  valBonusCoin4Upgrade="30" bonus_iceagetimeout="4"/><bonus_config rush_timeout="2" start_count="3"/>
  <upgrade><functional name="money" object="bonus" min_level="1" max_level="3"/></upgrade>
  <clients><client name="girl"/></clients><perses><pers name="boss"/></perses></root>)";

// Each test gets its own files, board and trace; values written into DebugSettings outlive the
// test, so every test that sets one also puts it back.
class LevelFlowTest : public ItemWorld {
protected:
    void SetUp() override
    {
        ItemWorld::SetUp();
        // The files must exist before LoadBoardConfig reads them; a failed load stops the test
        // here.
        WriteText("cfg/cfg.xml", kConfig);
        WriteText("cfg/scene.xml", "<root><objects><object class='client' name='client01'/></objects></root>");
        // Writes a level file with no extra attributes, so no test starts with a level left behind
        // by another.
        WriteLevel("");
        ASSERT_TRUE(board_.LoadBoardConfig());
        board_.SetLevelScreens(&screens_);
        // The first day's lessons hold the game back; they take part only where a test asks.
        DebugSettings().NoTutorial = true;
    }
    void TearDown() override
    {
        // Shuts the board down before NoTutorial is reset and the base world is torn down.
        board_.Shutdown();
        // DebugSettings is global, so leaving NoTutorial on would leak into later tests.
        DebugSettings().NoTutorial = false;
        ItemWorld::TearDown();
    }
    // A career level 1 with a bar place, goal 30 and expert 50 and the given attributes of its
    // element.
    static void WriteLevel(const std::string& attributes)
    {
        // The one queued arrival at time 100 keeps a level running past its goal; tests clear the
        // event queue so that money alone decides when the level ends.
        WriteText("cfg/l001.xml", "<level doc='cfg\\scene.xml' " + attributes +
                                      "><objects><object name='client01'/></objects><params normal='30' expert='50'/>"
                                  "<events_queue><time_point time='100' type='client' person1='girl'/></events_queue></level>");
    }
    void Step(float seconds)
    {
        // Rounds seconds times 100 to whole updates: 0.01 gives 1 update, 1.9 gives 190 and 2.1
        // gives 210. The 0.5 keeps values like 1.9f, whose float product lands just under 190,
        // from losing a step.
        for (int step = 0; step < static_cast<int>(seconds * 100.0f + 0.5f); ++step)
            board_.Update();
    }
    // Counts only lines that match exactly, so "survival" does not match "hud survival end".
    size_t Count(const std::string& line) const { return size_t(std::count(trace_.begin(), trace_.end(), line)); }

    // Declaration order is construction order: the trace comes before the host and screens that
    // keep references to it, and the board before the screens that keep a reference to it.
    Trace trace_;
    RecordingHost host_{trace_};
    TCBoard_Game3 board_{host_};
    FakeScreens screens_{trace_, board_};
};

TEST(LevelDay, FollowsTheCafeOfTheCareerLevel)
{
    // The day restarts at 1 on levels 16, 36 and 60, so these rows show cafes spanning 15, 20 and
    // 24 levels.
    const std::pair<int, int> rows[] = {{1, 1}, {15, 15}, {16, 1}, {35, 20}, {36, 1}, {59, 24}, {60, 1}};
    for (const auto& [level, day] : rows)
        EXPECT_EQ(TCBoard_Game3::CareerDay(level), day) << level;
}

TEST_F(LevelFlowTest, ACareerLevelStartsWithItsBriefingAndEndsInTheCareerResult)
{
    board_.StartLevelLoad(1, false);
    ASSERT_TRUE(board_.IsRunning());
    // The level's params normal='30' and expert='50' reach the host as the text variables "normal"
    // and "expert".
    EXPECT_EQ(host_.textVars["normal"], 30);
    EXPECT_EQ(host_.textVars["expert"], 50);
    EXPECT_EQ(host_.textVars["cafe"], 1);
    EXPECT_EQ(host_.textVars["day"], 1);
    EXPECT_EQ(host_.music, "level1");
    EXPECT_EQ(Count("briefing"), 1u);
    // The briefing holds the level until it is closed.
    Step(1.0f);
    // The briefing paused the board, so a full second of updates left level time at 0.
    EXPECT_EQ(board_.GetLevelTime(), 0.0f);
    board_.Resume();

    Step(1.0f);
    EXPECT_FALSE(board_.IsLevelOverShown()) << "an arrival still waits in the queue";
    board_.GetEventQueue().Clear();
    // 35 is at least the goal of 30 but below the expert mark of 50, so the dialog reads "success"
    // and the career receives code 1.
    board_.AddMoney(35);
    Step(0.01f);
    ASSERT_TRUE(board_.IsLevelOverShown());
    EXPECT_EQ(Count("success"), 1u);
    // The result dialog holds for two seconds: after 1.9 s the level is not finished, and 0.2 s
    // more (2.1 s in all) finishes it.
    Step(1.9f);
    EXPECT_FALSE(board_.IsFinished());
    Step(0.2f);
    EXPECT_TRUE(board_.IsFinished());
    EXPECT_EQ(Count("career 1 35 1"), 1u);
    EXPECT_EQ(Count("save"), 1u);
    EXPECT_EQ(Count("shop"), 0u) << "the level offers no upgrade";
}

TEST_F(LevelFlowTest, WithoutScreensALevelPlaysStraightThrough)
{
    board_.SetLevelScreens(nullptr);
    board_.StartLevelLoad(1, false);
    Step(1.0f);
    // Without screens no briefing pauses the level, so 100 updates advance level time by one
    // second.
    EXPECT_NEAR(board_.GetLevelTime(), 1.0f, 0.001f);
    board_.SetVipLost();
    // A lost VIP ends the level even though the arrival is still queued; 2.1 s covers the
    // two-second wait before the result.
    Step(2.1f);
    EXPECT_TRUE(board_.IsFinished());
    EXPECT_EQ(board_.GetResultCode(), TCBoard_Game3::kResultVipLost);
}

TEST_F(LevelFlowTest, ResultCodesFollowMoneyAndTheVipInThatOrder)
{
    screens_.briefingPauses = false;
    struct Row {
        bool vipLost;
        int money;
        int code;
    };
    // A lost VIP gives 3 whatever the money; otherwise 50 or more gives 0 (expert), 30 to 49 gives
    // 1 (goal) and below 30 gives 2. Each row starts a new level, so its money is counted from
    // scratch.
    const Row rows[] = {{true, 999, 3}, {false, 50, 0}, {false, 49, 1}, {false, 30, 1}, {false, 29, 2}, {false, 0, 2}};
    for (const Row& row : rows) {
        board_.StartLevelLoad(1, false);
        board_.AddMoney(row.money);
        if (row.vipLost)
            board_.SetVipLost();
        EXPECT_EQ(board_.GetResultCode(), row.code) << row.money;
    }
}

// The dialog shown as the level ends and the code the career receives two seconds later are one
// decision: nothing in between changes the takings or the result.
TEST_F(LevelFlowTest, TheResultIsDecidedOnceAsTheLevelEnds)
{
    screens_.briefingPauses = false;
    struct Case {
        int money, later;
        const char* dialog;
        const char* reported;
    } cases[] = {{35, -20, "success", "career 1 35 1"}, {25, 30, "failure", "career 2 25 1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.money);
        trace_.clear();
        board_.StartLevelLoad(1, false);
        board_.GetEventQueue().Clear();
        board_.AddMoney(c.money);
        Step(0.01f);
        ASSERT_TRUE(board_.IsLevelOverShown());
        // AddMoney returns the total, which stays at the closing amount: 35 - 20 still reads 35.
        // The VIP lost afterwards does not turn a success into code 3 either.
        EXPECT_EQ(board_.AddMoney(c.later), c.money) << "the takings closed with the day";
        board_.SetVipLost();
        Step(2.1f);
        ASSERT_TRUE(board_.IsFinished());
        EXPECT_EQ(Count(c.dialog), 1u);
        EXPECT_EQ(Count(c.reported), 1u);
        EXPECT_EQ(Count("shop"), 0u);
    }
}

TEST_F(LevelFlowTest, TheExpertSplashWaitsForTheChangeAfterTheGoal)
{
    screens_.briefingPauses = false;
    board_.StartLevelLoad(1, false);
    // 60 passes both marks in one call, yet only the goal counts at once; the expert mark is taken
    // on the next AddMoney, even one of 0.
    board_.AddMoney(60);
    EXPECT_TRUE(board_.IsGoalReached());
    EXPECT_FALSE(board_.IsExpertReached());
    board_.AddMoney(0);
    EXPECT_TRUE(board_.IsExpertReached());
}

TEST_F(LevelFlowTest, TheUpgradeShopFollowsOnlyANewlyWonLevelThatOffersOne)
{
    screens_.briefingPauses = false;
    struct Row {
        const char* what;
        const char* attributes;
        bool newest, vipLost;
        int money;
        bool shop;
    };
    // Only the first row opens the shop: it needs an offered upgrade, the newest level, the goal
    // met (30 is enough, 29 is not) and no lost VIP.
    const Row rows[] = {
        {"won, newest, offered", "upgrade='func'", true, false, 30, true},
        {"nothing offered", "", true, false, 30, false},
        {"an older level", "upgrade='vis'", false, false, 30, false},
        {"goal missed", "upgrade='func'", true, false, 29, false},
        {"a VIP lost", "upgrade='func'", true, true, 60, false},
    };
    for (const Row& row : rows) {
        WriteLevel(row.attributes);
        screens_.newest = row.newest;
        board_.StartLevelLoad(1, false);
        board_.AddMoney(row.money);
        if (row.vipLost)
            board_.SetVipLost();
        trace_.clear();
        // The trace is cleared first so that front() is the first line AfterLevelResult produced:
        // a message box named "upgrade" precedes the shop.
        board_.AfterLevelResult();
        EXPECT_EQ(Count("shop"), row.shop ? 1u : 0u) << row.what;
        EXPECT_EQ(board_.IsFinished(), !row.shop) << row.what;
        if (row.shop) {
            EXPECT_EQ(trace_.front(), "box upgrade");
            board_.CloseUpgradeShop();
            EXPECT_TRUE(board_.IsFinished()) << "closing the shop finishes the level";
        }
    }
}

TEST_F(LevelFlowTest, AnAbandonedLevelIsNotFinishedByClosingTheShop)
{
    screens_.briefingPauses = false;
    board_.StartLevelLoad(1, false);
    // After an abandon, closing the shop does not finish the level; the next StartLevelLoad clears
    // that state.
    board_.AbandonLevel();
    board_.CloseUpgradeShop();
    EXPECT_FALSE(board_.IsFinished());
    board_.StartLevelLoad(1, false);
    board_.CloseUpgradeShop();
    EXPECT_TRUE(board_.IsFinished()) << "a new level forgets the abandon";
}

TEST_F(LevelFlowTest, MiniGameBonusesPayCoinAndFreezeByStrength)
{
    screens_.briefingPauses = false;
    struct Row {
        int kind, strength;
        bool upgrade;
        int money;
        float freeze;
    };
    const Row rows[] = {
        {0, 1, false, 10, 0.0f}, {0, 2, false, 20, 0.0f}, {0, 1, true, 15, 0.0f},
        {0, 2, true, 30, 0.0f},  {4, 1, false, 0, 4.0f},  {4, 2, false, 0, 8.0f},
    };
    for (const Row& row : rows) {
        board_.StartLevelLoad(1, false);
        // Applies every functional upgrade (only "money" in kConfig) with the row's flag, so coin
        // payouts switch between 10/20 and 15/30.
        for (TCUpgrade& record : board_.GetUpgrades(TCUpgrade::kFunctional))
            board_.ApplyUpgrade(record, row.upgrade);
        board_.ApplyMiniGameBonus(row.kind, row.strength);
        EXPECT_EQ(board_.GetMoney(), row.money) << row.kind << "/" << row.strength;
        // Kind 4 freezes 4 s per unit of strength, matching bonus_iceagetimeout="4": strength 2
        // gives 8 s.
        EXPECT_NEAR(board_.GetFreezeLeft(), row.freeze, 1e-4) << row.kind << "/" << row.strength;
        EXPECT_EQ(board_.IsFrozen(), row.freeze > 0.0f);
    }
    EXPECT_TRUE(screens_.hints[0]);
    EXPECT_TRUE(screens_.hints[4]);
    // Each of the four coin rows plays the coin sound once.
    EXPECT_EQ(Count("sound minigame_coin"), 4u);
}

TEST_F(LevelFlowTest, QuickServesGrantBonusPieces)
{
    screens_.briefingPauses = false;
    board_.StartLevelLoad(1, false);
    for (int serve = 0; serve < 4; ++serve)
        board_.CountRushServe();
    // Four quick serves give two pieces; -1 is the kind the screens receive when no script
    // supplies one.
    EXPECT_EQ(Count("piece -1"), 2u);
}

TEST_F(LevelFlowTest, EscapeOpensTheMenuOrClosesWhatIsOpen)
{
    // 27 is the escape key; no level is started, so only the dialog state chooses between the menu
    // and hiding the dialogs.
    board_.KeyUp(27);
    screens_.dialogUp = true;
    board_.KeyUp(27);
    EXPECT_EQ(trace_, (Trace{"escape menu", "hide dialogs"}));
}

TEST_F(LevelFlowTest, DeveloperKeysEndTheDayAndOpenTheShopOfTheKindAsked)
{
    screens_.briefingPauses = false;
    board_.StartLevelLoad(1, false);
    board_.KeyUp('N');
    // Without LevelKeySwitch the 'N' key does nothing.
    EXPECT_TRUE(board_.IsRunning()) << "the level key's switch is off";
    DebugSettings().LevelKeySwitch = true;
    board_.KeyUp('N');
    DebugSettings().LevelKeySwitch = false;
    EXPECT_FALSE(board_.IsRunning());
    // The key ends the day as if with 10000 money, which is past the expert mark and so gives
    // kResultExpert.
    EXPECT_EQ(board_.GetMoney(), 10000);
    EXPECT_EQ(board_.GetResultCode(), TCBoard_Game3::kResultExpert);
    EXPECT_EQ(Count("success"), 1u) << "the result is shown as at any end";

    const bool developer = IsDeveloperMode();
    // The previous developer mode is saved so it can be restored after the loop.
    SetDeveloperMode(true);
    for (const char* kind : {"Vis", "Speed"}) {
        DebugSettings().DbgUpgradeType = kind;
        board_.KeyUp(119);
        // The shop opened by the key takes its kind from DbgUpgradeType: "Vis" gives 2 and "Speed"
        // gives 1.
        EXPECT_EQ(board_.GetUpgradeKind(), std::string(kind) == "Vis" ? 2 : 1) << kind;
    }
    // Resets the global debug values so later tests do not inherit them.
    DebugSettings().DbgUpgradeType = "None";
    SetDeveloperMode(developer);
    EXPECT_EQ(Count("shop"), 2u);
}

TEST_F(LevelFlowTest, AStartCutSceneComesBeforeTheBriefing)
{
    WriteText("cfg/l001.xml",
              "<level doc='cfg\\scene.xml' onstart_comix='intro'><params normal='30' expert='50'/><events_queue/></level>");
    board_.StartLevelLoad(1, false);
    EXPECT_EQ(Count("comix intro"), 1u);
    // While the cut scene plays, no briefing is shown; calling the stored end callback brings it
    // up.
    EXPECT_EQ(Count("briefing"), 0u);
    ASSERT_TRUE(screens_.comixEnd);
    screens_.comixEnd();
    EXPECT_EQ(Count("briefing"), 1u);
}

// The display follows a career level: prepared at the start, shown for play, the goal splash
// once per reach, the expert splash with the change after it, put away on leaving.
TEST_F(LevelFlowTest, TheDisplayFollowsACareerLevel)
{
    screens_.briefingPauses = false;
    TraceHud hud(trace_);
    board_.SetHud(&hud);
    board_.StartLevelLoad(1, false);
    // find returns iterators into one vector, so comparing them checks that "start career" was
    // recorded before "shown".
    EXPECT_LT(std::find(trace_.begin(), trace_.end(), "hud start career"),
              std::find(trace_.begin(), trace_.end(), "hud shown"));
    EXPECT_EQ(Count("hud upgrade off"), 1u);
    EXPECT_EQ(Count("hud tasks 0/0"), 1u) << "the task panel is filled at the start";

    board_.AddMoney(60);
    // Further AddMoney calls above the goal do not repeat the goal splash; the first call of 0
    // brings the expert splash.
    board_.AddMoney(0);
    board_.AddMoney(0);
    EXPECT_EQ(Count("hud goal splash"), 1u);
    EXPECT_EQ(Count("hud expert splash"), 1u);
    // Money fell back below the goal: the display clears the flag and the splash may come again.
    board_.AddMoney(-40);
    // The display clears the flag; only then can the next climb past 30 (-40 leaves 20, +20 makes
    // 40) show the goal splash a second time.
    board_.ClearGoalReached();
    board_.AddMoney(20);
    EXPECT_EQ(Count("hud goal splash"), 2u);

    trace_.clear();
    board_.LeaveLevel();
    // Only the first two lines after leaving are checked: hidden comes before end.
    EXPECT_EQ(std::vector(trace_.begin(), trace_.begin() + 2), (Trace{"hud hidden", "hud end"}));
    board_.SetHud(nullptr);
}

TEST_F(LevelFlowTest, TheDisplayShowsBonusesAndTheTaskCounts)
{
    screens_.briefingPauses = false;
    TraceHud hud(trace_);
    board_.SetHud(&hud);
    WriteText("cfg/l001.xml", "<level doc='cfg\\scene.xml'><params normal='30' expert='50'/>"
                              "<achparams coin='2' happy='0' clean='0' speed='0' ice='0'/><events_queue/></level>");
    board_.StartLevelLoad(1, false);
    LevelGoals().CountTask(0);
    board_.ApplyMiniGameBonus(1, 1);
    board_.ApplyMiniGameBonus(2, 1);
    // Kind 1 shows the smiles, kind 2 the global clean, and kind 4 at strength 2 a freeze of 8
    // seconds.
    board_.ApplyMiniGameBonus(4, 2);
    for (const char* line : {"hud tasks 2/2", "hud tasks 1/2", "hud smiles", "hud global clean", "hud freeze 8"})
        EXPECT_EQ(Count(line), 1u) << line;
    // The developer's key puts every task back.
    ASSERT_TRUE(DebugSettings().hooks.resetGoals);
    // The hook is set by the board during the level; calling it puts the coin task back to 2/2.
    DebugSettings().hooks.resetGoals();
    EXPECT_EQ(Count("hud tasks 2/2"), 2u);
    board_.SetHud(nullptr);
}

TEST_F(LevelFlowTest, SurvivalShowsLivesDaysAndTheUpgradeOnOffer)
{
    TraceHud hud(trace_);
    board_.SetHud(&hud);
    WriteText("cfg/e001.xml", "<level doc='cfg\\scene.xml'><stages><stage num='1' points='10'/>"
                              "<stage num='2' points='20' upgrade='func'/><stage num='3' points='30'/></stages></level>");
    board_.StartLevelLoad(1, true);
    ASSERT_TRUE(board_.IsRunning());
    EXPECT_EQ(Count("hud start survival"), 1u);
    // A survival level starts with three lives.
    EXPECT_EQ(Count("hud lives 3"), 1u);

    board_.LoseLife();
    board_.LoseLife();
    board_.LoseLife();
    board_.LoseLife();
    // Three losses show 2, 1 and 0; the fourth takes the count below 0 and ends the level without
    // showing -1.
    EXPECT_EQ(Count("hud lives 0"), 1u);
    EXPECT_EQ(Count("hud lives -1"), 0u) << "below 0 the level ends instead";

    trace_.clear();
    // Reaching stage 1's 10 points starts a new day, and stage 2 carries upgrade='func', so the
    // upgrade button is shown.
    board_.AddMoney(10);
    EXPECT_EQ(Count("hud goal splash"), 1u) << "a new day";
    EXPECT_EQ(Count("hud upgrade on"), 1u) << "day 2 brings an upgrade";
    std::vector<TCUpgrade*> offered;
    // Taking the offered upgrades leaves none pending, so the button is hidden again.
    board_.GetOfferedUpgrades(offered);
    EXPECT_EQ(Count("hud upgrade off"), 1u) << "nothing more pending";
    board_.SetHud(nullptr);
}

// The last life gone, the cafe closes under its splash; two seconds later its takings, which
// nothing changes meanwhile, enter the hi-scores, and the table shows when they made it.
TEST_F(LevelFlowTest, SurvivalEndsUnderItsSplashThenEntersTheHiScores)
{
    TraceHud hud(trace_);
    board_.SetHud(&hud);
    screens_.briefingPauses = false;
    WriteText("cfg/e001.xml", "<level doc='cfg\\scene.xml'><stages><stage num='1' points='100'/></stages></level>");
    // Each pass runs a new survival level with a different rank: rank 3 should land on the
    // hi-score table, rank 14 on the survival board.
    for (const auto& [rank, page] : {std::pair{3, "hiscores"}, std::pair{14, "survival board"}}) {
        SCOPED_TRACE(page);
        trace_.clear();
        screens_.rank = rank;
        board_.StartLevelLoad(1, true);
        board_.AddMoney(42);
        // kSurvivalLives + 1 losses take the lives below 0, which ends the level.
        for (int life = 0; life <= TCBoard_Game3::kSurvivalLives; ++life)
            board_.LoseLife();
        Step(0.01f);
        EXPECT_EQ(Count("hud survival end"), 1u);
        EXPECT_EQ(Count("survival"), 1u);
        // Money added after the end does not change the takings of 42 and does not start a new
        // day, even though 100 would reach stage 1.
        board_.AddMoney(100);
        EXPECT_EQ(Count("hud goal splash"), 0u) << "no day begins after the end";
        Step(1.9f);
        EXPECT_EQ(Count("score 42"), 0u) << "the splash has its two seconds";
        Step(0.2f);
        // The score is entered only after the two-second splash: nothing at 1.9 s, once at 2.1 s.
        EXPECT_EQ(Count("score 42"), 1u);
        EXPECT_EQ(Count(page), 1u);
        EXPECT_EQ(Count("save"), 1u);
    }
    board_.SetHud(nullptr);
}

TEST_F(LevelFlowTest, NeitherEscapeNorTheMenuButtonPausesTheWaitAfterTheLastLife)
{
    screens_.briefingPauses = false;
    WriteText("cfg/e001.xml", "<level doc='cfg\\scene.xml'><stages><stage num='1' points='100'/></stages></level>");
    board_.StartLevelLoad(1, true);
    for (int life = 0; life <= TCBoard_Game3::kSurvivalLives; ++life)
        board_.LoseLife();
    // 0.5 s plus 1.6 s is 2.1 s; the wait must run on uninterrupted for the score to be entered
    // within that time.
    Step(0.5f);
    board_.KeyUp(27);
    board_.OpenEscapeMenu();
    EXPECT_EQ(Count("escape menu"), 0u);
    Step(1.6f);
    // No money was added, so the score entered is 0.
    EXPECT_EQ(Count("score 0"), 1u);
}

// Only the first career level runs the lessons; leaving the level ends them, and the rush bonus
// hands out the running script's kinds before random ones.
TEST_F(LevelFlowTest, TheFirstCareerLevelRunsTheLessons)
{
    DebugSettings().NoTutorial = false;
    screens_.briefingPauses = false;
    TraceHud hud(trace_);
    board_.SetHud(&hud);
    board_.StartLevelLoad(1, false);
    EXPECT_TRUE(GetTutorial().IsRunning());
    EXPECT_EQ(Count("hud skip on"), 1u);
    // Aborting the level stops the tutorial, hides its messages and removes the skip button.
    board_.AbortLevel();
    EXPECT_FALSE(GetTutorial().IsRunning());
    EXPECT_EQ(Count("hud messages hidden"), 1u) << "no tip outlives its day";
    EXPECT_EQ(Count("hud skip off"), 1u);

    WriteText("cfg/l002.xml", "<level doc='cfg\\scene.xml'><params normal='30' expert='50'/></level>");
    board_.StartLevelLoad(2, false);
    EXPECT_FALSE(GetTutorial().IsRunning());

    // A one-rule script that waits for the tray, with one bonus kind, 3, to hand out.
    static constexpr TCTutorialRule kWait[] = {{.trigger = kTutorialTrayUsed}};
    static constexpr int kKinds[] = {3};
    static constexpr TCTutorialScriptDef kScript{kWait, kKinds};
    GetTutorial().Start(kScript);
    for (int serve = 0; serve < 4; ++serve)
        board_.CountRushServe();
    // The script's kind 3 is handed out first; the second piece is random (-1).
    EXPECT_EQ(Count("piece 3"), 1u);
    EXPECT_EQ(Count("piece -1"), 1u);
    board_.SetHud(nullptr);
}

TEST_F(LevelFlowTest, ACareerBonusTeachesItselfOnceAndNotDuringALesson)
{
    DebugSettings().NoTutorial = false;
    screens_.briefingPauses = false;
    WriteText("cfg/l002.xml", "<level doc='cfg\\scene.xml'><params normal='30' expert='50'/></level>");
    board_.StartLevelLoad(2, false);
    // Level 2 runs no lessons, so the first coin bonus starts the coin hint's own lesson and marks
    // hint 0.
    board_.ApplyMiniGameBonus(0, 1);
    EXPECT_TRUE(screens_.hints[0]);
    EXPECT_TRUE(GetTutorial().IsRunning()) << "the coin bonus's own lesson";
    EXPECT_FALSE(GetTutorial().IsActionAllowed(kTutorialActionRun)) << "it holds the game until read";

    board_.ApplyMiniGameBonus(4, 1);
    // A bonus arriving while the coin lesson runs does not start its own lesson; hint 4 stays
    // unset.
    EXPECT_FALSE(screens_.hints[4]) << "the ice lesson waits for a bonus outside the coin lesson";
    board_.LeaveLevel();
}

TEST_F(LevelFlowTest, TheLessonsReachTheMiniGameAndSetTheSceneAgain)
{
    screens_.briefingPauses = false;
    board_.StartLevelLoad(1, false);
    TCEvent arrival;
    arrival.type = "client";
    arrival.persons[0] = "girl";
    // One order, so after the reset GetOrdersLeft must still be 1.
    arrival.orders = {"0100"};
    ASSERT_TRUE(board_.SpawnEvent(arrival));
    auto* girl = dynamic_cast<TCClient*>(FindItemByName("client01"));
    ASSERT_TRUE(girl && girl->GetState() != TCClient::kGone);
    // Asked for her order, she thinks it over; the lesson that starts over asks her again.
    girl->SetState(TCClient::kThinking);
    // The client is put back to waiting with no wanted item and her order still to come.
    board_.ResetTutorialScene();
    EXPECT_EQ(girl->GetState(), TCClient::kWaiting);
    EXPECT_TRUE(girl->GetWantedItem().empty());
    EXPECT_EQ(girl->GetOrdersLeft(), 1u) << "her order is still to come";

    board_.EnableMiniGamePiece(4);
    // Stopping the tutorial releases every mini-game piece, recorded as "pieces off".
    GetTutorial().Stop();
    EXPECT_EQ(Count("enable piece 4"), 1u);
    EXPECT_EQ(Count("pieces off"), 1u);
}

TEST_F(LevelFlowTest, ReadingTheConfigurationAgainForgetsALostVip)
{
    board_.StartLevelLoad(1, false);
    board_.SetVipLost();
    // Reading the configuration again clears the lost-VIP flag set during the level.
    board_.LoadBoardConfig();
    EXPECT_FALSE(board_.IsVipLost());
}

} // namespace
} // namespace simtest
