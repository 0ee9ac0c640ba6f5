/*
 * Plays real levels on a headless TCBoard_Game3 with a TCBoss, a cola machine that refills after
 * 0.5 s, and a guest due at time 100 who keeps the day open. The tests check the boss's speed from
 * the level's override_boss_speed, the mini-game speed bonus, queued clicks cleared when the day
 * ends, and an exit with the level still loaded. SetUp writes level 2 with a boss speed of 50 and
 * loads the configuration, and each test starts the level itself.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "BoardFixtures.h"
#include "ItemFixtures.h"
#include "game/sim/TCBoard_Game3.h"
#include "game/sim/TCBoss.h"
#include "game/sim/TCItemPart.h"
#include "game/sim/TCPeriodItem.h"

namespace simtest {
namespace {

// The base speed is 100 and the bonus adds 20. The bonus lasts 5 s after one mini-game result and
// 8 s after the other, which are the values GetSpeedBonusLeft reports.
constexpr const char* kConfig = R"(<root><perses><pers name="boss" move_speed="100" speed_add_upgrade="30"
    speed_add_bonus="20" bonus_speed_time3="5" bonus_speed_time4="8"/></perses>
  <period_items><period_item name="colamachine" timeout_min="0.5" timeout_max="0.5"/></period_items>
  <clients><client name="girl"/></clients></root>)";

// The boss at the door, the cola machine 50 pixels away.
constexpr const char* kScene = R"(<root><objects>
  <object class="boss" name="boss" start_point="door"/>
  <object class="period_item" name="colamachine" thing="0200" rgn="0 0 10 0 10 10 0 10">
    <part name="checkmark"/><part name="checkmark"/></object>
  <object class="client" name="client01"/>
</objects>
<graphs><graph name="boss"><points><point name="door" x="0" y="0"/><point name="colamachine" x="50" y="0"/></points>
  <edges><edge p1="door" p2="colamachine"/></edges></graph></graphs></root>)";

// A guest still to come keeps the day open.
constexpr const char* kLevel = R"(<level doc="cfg\scene01.xml" override_boss_speed="%s"><params normal="100" expert="200"/><objects>
  <object name="boss"/><object name="colamachine"/><object name="client01"/></objects>
  <events_queue><time_point time="100" type="client" person1="girl"/></events_queue></level>)";

class BossOnBoard : public ItemWorld {
protected:
    void SetUp() override
    {
        ItemWorld::SetUp();
        WriteText("cfg/cfg.xml", kConfig);
        WriteText("cfg/scene01.xml", kScene);
        // Level 2 overrides the boss's speed to 50.
        WriteLevel(2, "50");
        ASSERT_TRUE(board_.LoadBoardConfig());
        board_.SetShown(true);
    }
    void TearDown() override
    {
        board_.Shutdown();
        ItemWorld::TearDown();
    }
    // Puts bossSpeed in place of "%s". An empty speed drops the whole attribute: `
    // override_boss_speed=""` is 23 characters. Only single-digit numbers give a valid name, l001
    // to l009.
    static void WriteLevel(int number, const std::string& bossSpeed)
    {
        std::string text = kLevel;
        text.replace(text.find("%s"), 2, bossSpeed);
        if (bossSpeed.empty())
            text.replace(text.find(" override_boss_speed=\"\""), 23, "");
        WriteText("cfg/l00" + std::to_string(number) + ".xml", text);
    }
    // Null when the list has no boss or its boss is no TCBoss.
    TCBoss* Boss() const { return dynamic_cast<TCBoss*>(GetItemList().GetBoss()); }

    TCHeadlessBoardHost host_;
    TCBoard_Game3 board_{host_};
};

TEST_F(BossOnBoard, AClickedMachineIsWalkedToAndItsThingTakenAtTheLevelsSpeed)
{
    board_.StartLevelLoad(2, false);
    ASSERT_NE(Boss(), nullptr);
    // This is the level's override of 50, not the person's 100.
    EXPECT_FLOAT_EQ(Boss()->GetMoveSpeed(), 50.0f) << "the level's own speed";
    auto* cola = static_cast<TCPeriodItem*>(FindItemByName("colamachine"));
    // 51 updates cover the machine's 0.5 s refill pause, so it is ready before the click.
    for (int i = 0; i < 51; ++i)
        board_.Update();
    ASSERT_EQ(cola->GetState(), TCPeriodItem::kReady);

    board_.ClickItem(*cola);
    int steps = 0;
    // The 1000-step cap keeps a boss that never trades from hanging the test.
    while (Boss()->GetHandItem(TCBoss::kPrimary).empty() && steps < 1000) {
        board_.Update();
        ++steps;
    }
    EXPECT_EQ(Boss()->GetHandItem(TCBoss::kPrimary), "0200");
    // 50 pixels at 50 px/s is one second, about 100 updates, plus one for the trade.
    EXPECT_NEAR(steps, 101, 2) << "50 pixels at 50 a second, then the trade";

    // The mini-game's speed bonus: a 3-chain, then a 4-chain while it runs.
    board_.ApplyMiniGameBonus(3, 1);
    EXPECT_FLOAT_EQ(Boss()->GetSpeedBonusLeft(), 5.0f);
    EXPECT_FLOAT_EQ(Boss()->GetMoveSpeed(), 70.0f);
    // The second bonus starts while the first runs, and its 8 s replaces the 5 s left.
    board_.ApplyMiniGameBonus(3, 2);
    EXPECT_FLOAT_EQ(Boss()->GetSpeedBonusLeft(), 8.0f);

    // Level 3 has no override, so the boss's speed must fall back to the person's 100.
    WriteLevel(3, "");
    board_.StartLevelLoad(3, false);
    EXPECT_FLOAT_EQ(Boss()->GetMoveSpeed(), 100.0f) << "the next level walks at the person's speed";
}

TEST_F(BossOnBoard, TheDaysEndTakesTheQueuedJobsAndTheirTicksAlong)
{
    board_.StartLevelLoad(2, false);
    auto* cola = static_cast<TCPeriodItem*>(FindItemByName("colamachine"));
    // (5, 5) lies inside the machine's 10 by 10 region, so each click lands on it and queues one
    // walk.
    auto click = [this] {
        board_.UpdateHover(5, 5);
        board_.MouseDown(5, 5, 0);
        board_.Update();
    };
    click();
    click();
    ASSERT_EQ(Boss()->GetTargets().size(), 2u);
    // The second click's mark is the machine's second checkmark.
    ASSERT_TRUE(cola->IsCheckmarkShown(1));

    // Losing the VIP ends the day; the update after it shows the level-over state.
    board_.SetVipLost();
    board_.Update();
    ASSERT_TRUE(board_.IsLevelOverShown());
    EXPECT_TRUE(Boss()->GetTargets().empty());
    EXPECT_FALSE(cola->IsCheckmarkShown(0) || cola->IsCheckmarkShown(1));
    click();
    EXPECT_TRUE(Boss()->GetTargets().empty()) << "a click after the end queues nothing";
    EXPECT_FALSE(cola->IsCheckmarkShown(0));
    // Enough updates for any walk or refill to finish, so a mark shown after the end would be
    // caught here.
    for (int i = 0; i < 300; ++i)
        board_.Update();
    EXPECT_FALSE(cola->FindPart("checkmark", 0)->IsDrawable() || cola->FindPart("checkmark", 1)->IsDrawable())
        << "no tick stands behind the result";
}

// Losing the display ends the game through exit() with a level still on the board: the objects
// must not outlive the registries their destructors leave.
TEST_F(BossOnBoard, AnExitWithTheLevelStillOnTheBoardEndsCleanly)
{
    // EXPECT_EXIT runs the block in a child process. std::exit runs the static destructors with
    // the level still loaded, and any crash there would fail the exit-code check.
    EXPECT_EXIT(
        {
            board_.StartLevelLoad(2, false);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace simtest
