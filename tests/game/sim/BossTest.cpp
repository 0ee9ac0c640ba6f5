/*
 * Unit tests of TCBoss's trades, queue and walking on a hand-built floor rather than a loaded
 * level. SetUp reads the person, parameter and period-item records from inline XML, adds each
 * object with its own XML, loads the boss graph, binds the boss, activates everything and sets
 * gFrameTime to 0.01 s, so 100 Steps make one second. The hands hold product codes as strings,
 * with "" for an empty hand. Table tests set the hands, call OnUse first with true, whose result
 * says whether the trade is accepted, and when it is, again with false. They then compare the
 * hands and the recorded tutorial, rush and sound calls. BossTrail adds an application object for
 * tests that load images for a drawn body.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <set>

#include "ServeFixtures.h"
#include "framework/app/NubraAppBase.h"
#include "framework/graphics/ImageLib.h"
#include "game/sim/TCItemPart.h"
#include "game/sim/TCBoss.h"
#include "game/sim/TCPeriodItem.h"
#include "game/sim/TCTray.h"
#include "game/sim/TCZOrderSolver.h"

namespace {

using namespace simtest;

// Joins the trace with ", ", so an empty trace gives "" and {"a", "b"} gives "a, b".
std::string Joined(const Trace& trace)
{
    return std::accumulate(trace.begin(), trace.end(), std::string(),
                           [](const std::string& all, const std::string& line) { return all.empty() ? line : all + ", " + line; });
}

// The boss (200 px/s; +50 with the upgrade, +100 with the bonus) on a small floor with a cola
// machine that refills after 1 s, a candy machine, the wash stand, trash, tray, one client's
// place and one worker's table.
class BossTest : public ItemWorld {
protected:
    void SetUp() override
    {
        ItemWorld::SetUp();
        pugi::xml_document config;
        // The two colamachine records have pauses of 1 s and 9 s; the refill test shows the first
        // record is the one used.
        ASSERT_TRUE(config.load_string(
            "<cfg><perses><pers name='boss' move_speed='200' speed_add_upgrade='50' speed_add_bonus='100' "
            "bonus_speed_time3='5' bonus_speed_time4='8' wash_time='0.5' idle_rastart_time_min='1' idle_rastart_time_max='2' "
            "idle_stop_frame='3'/></perses><period_items><period_item name='colamachine' timeout_min='1' timeout_max='1'/>"
            "<period_item name='colamachine' timeout_min='9' timeout_max='9'/></period_items></cfg>"));
        // Records are loaded before any object is added, and TearDown clears the parameter and
        // period-item records again.
        LoadPersons(config.child("cfg"));
        LoadPersParams(config.child("cfg"));
        LoadPeriodItems(config.child("cfg"));
        cola_ = static_cast<TCPeriodItem*>(Add<TCPeriodItem>("<object name='colamachine' thing='0200'/>"));
        // These are plain pick items. The candy machine has no thing, so a trade there puts its
        // own name in the hand.
        for (const char* name : {"candymachine", "wash_stand", "client_place01", "table01"})
            Add<TCPickItem>(std::string("<object name='") + name + "'/>");
        Add<TCTrash>("<object name='trash_bin'/>");
        tray_ = static_cast<TCTray*>(Add<TCTray>("<object name='tray'><part name='checkmark'/></object>"));
        client_ = static_cast<FakeClient*>(Add<FakeClient>("<object name='client01'/>"));
        worker_ = static_cast<FakeWorker*>(Add<FakeWorker>("<object name='worker01'/>"));
        // The boss is added last and starts at graph point A.
        boss_ = static_cast<TCBoss*>(Add<TCBoss>("<object name='boss' start_point='A'/>"));
        pugi::xml_document level;
        // Each edge is 100 px: A to colamachine to tray runs along y=0, and A to table01 to
        // client_place01 runs down and across. At 200 px/s each edge takes 0.5 s.
        ASSERT_TRUE(level.load_string(R"(<level><graphs><graph name="boss"><points>
            <point name="A" x="0" y="0"/><point name="colamachine" x="100" y="0"/><point name="tray" x="200" y="0"/>
            <point name="table01" x="0" y="100"/><point name="client_place01" x="100" y="100"/></points>
            <edges><edge p1="A" p2="colamachine"/><edge p1="colamachine" p2="tray"/><edge p1="A" p2="table01"/>
            <edge p1="table01" p2="client_place01"/></edges></graph></graphs></level>)"));
        board_.GetGraph("boss")->LoadLevelGraphs(level.child("level"));
        // Binding comes after the graph and the person records are loaded, since it uses both.
        boss_->BindPerson();
        for (const auto& item : GetItemList().GetItems())
            item->SetActive(true);
        gFrameTime = 0.01f;
        // Drops whatever setup recorded, so each test's trace starts empty.
        trace_.clear();
    }
    void TearDown() override
    {
        ClearPersParams();
        ClearPeriodItems();
        ItemWorld::TearDown();
    }
    template <class Item>
    TCItem* Add(const std::string& xml)
    {
        return AddObject(std::make_unique<Item>(), xml);
    }
    // One game step for the objects.
    void Step()
    {
        AdvanceGameClock();
        GetItemList().UpdateAllActive();
    }
    void Hold(const std::string& primary, const std::string& secondary)
    {
        boss_->SetHand(TCBoss::kPrimary, primary);
        boss_->SetHand(TCBoss::kSecondary, secondary);
    }

    // trace_ is declared first because host_, board_ and tutorial_ take it at construction.
    Trace trace_;
    RecordingHost host_{trace_};
    ServeBoard board_{host_, trace_};
    RecordingTutorial tutorial_{trace_};
    TCPeriodItem* cola_ = nullptr;
    TCTray* tray_ = nullptr;
    FakeClient* client_ = nullptr;
    FakeWorker* worker_ = nullptr;
    TCBoss* boss_ = nullptr;
};

TEST_F(BossTest, EachKindOfTargetTradesByTheHands)
{
    // "before" and "after" are the primary and secondary hands; "trace" is the expected Joined
    // output.
    struct Row {
        const char* what;
        const char* target;
        std::array<const char*, 2> before;
        const char* wanted;   // the client's order
        const char* product;  // the worker's finished product; null while it works on nothing
        bool accepted;
        std::array<const char*, 2> after;
        const char* trace;
    };
    const char* serve = "tutorial 10, rush serve";
    const char* take = "tutorial 10, rush serve, sound boss_take_item";
    // For example, in "machine, a join" the client wants 0102, so the secondary 0100 becomes 0102
    // while the primary 0300 stays. Refusals at a machine or worker record "rush reset"; the two
    // other refusals record nothing.
    const Row rows[] = {
        {"machine, hands empty", "colamachine", {"", ""}, "", nullptr, true, {"0200", ""}, "tutorial 10, rush serve, sound soda_mashine"},
        {"machine, one hand full", "colamachine", {"0100", ""}, "", nullptr, true, {"0100", "0200"}, "tutorial 10, rush serve, sound soda_mashine"},
        {"machine, both full", "colamachine", {"0100", "0300"}, "", nullptr, false, {"0100", "0300"}, "rush reset"},
        {"machine, a join", "colamachine", {"0300", "0100"}, "0102", nullptr, true, {"0300", "0102"}, "tutorial 10, rush serve, sound soda_mashine"},
        {"machine without a thing", "candymachine", {"", "0300"}, "", nullptr, true, {"candymachine", "0300"}, "tutorial 10, rush serve, sound candy"},
        {"wash stand", "wash_stand", {"0100", ""}, "", nullptr, true, {"0100", "wash"}, "tutorial 10, rush reset, sound take_brush"},
        {"wash stand, both full", "wash_stand", {"0100", "0300"}, "", nullptr, false, {"0100", "0300"}, "rush reset"},
        {"trash, secondary full", "trash_bin", {"0100", "0300"}, "", nullptr, true, {"0100", ""}, "tutorial 10, rush reset, sound make_trash"},
        {"trash, only primary full", "trash_bin", {"0100", ""}, "", nullptr, true, {"", ""}, "tutorial 10, rush reset, sound make_trash"},
        {"trash, both empty", "trash_bin", {"", ""}, "", nullptr, false, {"", ""}, ""},
        {"tray", "tray", {"0100", ""}, "", nullptr, true, {"0100", ""}, "tutorial 10"},
        {"client without an order", "client_place01", {"", ""}, "", nullptr, true, {"", ""}, serve},
        {"client wants the primary's", "client_place01", {"0200", ""}, "0200", nullptr, true, {"0200", ""}, serve},
        {"client wants the secondary's", "client_place01", {"0100", "0200"}, "0200", nullptr, true, {"0100", "0200"}, serve},
        {"client wants neither", "client_place01", {"0100", ""}, "0200", nullptr, false, {"0100", ""}, ""},
        {"worker idle", "table01", {"0100", ""}, "", nullptr, true, {"0100", ""}, serve},
        {"worker ready, a hand free", "table01", {"0300", ""}, "", "0100", true, {"0300", "0100"}, take},
        {"worker ready, a join", "table01", {"", "0200"}, "0102", "0100", true, {"", "0102"}, take},
        {"worker ready, no fit", "table01", {"0300", "0200"}, "", "0100", false, {"0300", "0200"}, "rush reset"},
        {"worker cleaned", "table01", {"0300", "wash"}, "", "0100", true, {"0300", ""}, "tutorial 10"},
    };
    // Each row resets every input it depends on: hands, machine state, order, worker product and
    // trace.
    for (const Row& row : rows) {
        Hold(row.before[0], row.before[1]);
        cola_->SetState(TCPeriodItem::kReady);
        client_->wanted = row.wanted;
        worker_->ready = row.product != nullptr;
        worker_->slot = row.product ? row.product : "";
        trace_.clear();
        TCItem* target = FindItemByName(row.target);
        // The commit call runs only for accepted rows, so a refused row must leave the hands
        // untouched.
        EXPECT_EQ(boss_->OnUse(target, true), row.accepted) << row.what;
        if (row.accepted)
            boss_->OnUse(target, false);
        EXPECT_EQ(boss_->GetHandItem(TCBoss::kPrimary), row.after[0]) << row.what;
        EXPECT_EQ(boss_->GetHandItem(TCBoss::kSecondary), row.after[1]) << row.what;
        EXPECT_EQ(Joined(trace_), row.trace) << row.what;
    }
}

TEST_F(BossTest, AWorkersSlotIsSetByTheBoss)
{
    // "hands" is "" for empty hands, or any other text for both hands full, holding 0300 and 0400.
    struct Row {
        const char* product;
        const char* hands;
        const char* slotAfter;
    };
    // An idle worker is given "0000". A ready product is taken into a free hand and the slot is
    // emptied. With full hands the product stays in the slot.
    for (const Row& row : {Row{nullptr, "", "0000"}, Row{"0100", "", ""}, Row{"0100", "full", "0100"}}) {
        Hold(row.hands[0] ? "0300" : "", row.hands[0] ? "0400" : "");
        worker_->ready = row.product != nullptr;
        worker_->slot = row.product ? row.product : "";
        if (boss_->OnUse(FindItemByName("table01"), true))
            boss_->OnUse(FindItemByName("table01"), false);
        EXPECT_EQ(worker_->slot, row.slotAfter) << (row.product ? row.product : "idle") << " " << row.hands;
    }
    worker_->SetActive(false);
    // The same worker is refused once it is inactive.
    EXPECT_FALSE(boss_->OnUse(FindItemByName("table01"), true)) << "a worker out of play takes nothing";
    client_->SetEffectVisible(false);
    // A client whose effect is hidden is refused as well.
    EXPECT_FALSE(boss_->OnUse(FindItemByName("client_place01"), true)) << "nor a client not in the cafe";
}

TEST_F(BossTest, TheTargetCommitsFirstAndTheProductStillReachesTheHand)
{
    // The boss already stands at table01, so a single Update reaches the target and trades.
    boss_->PlaceAt("table01");
    worker_->ready = true;
    worker_->slot = "0100";
    boss_->AddTarget(FindPickItemByName("table01"));
    boss_->Update();
    // The worker going idle while the product still reaches the hand shows the target committed
    // before the hand was filled.
    EXPECT_FALSE(worker_->ready) << "the worker went idle before the boss took the product";
    EXPECT_EQ(boss_->GetHandItem(TCBoss::kPrimary), "0100");
    EXPECT_EQ(worker_->slot, "");
    EXPECT_TRUE(boss_->GetTargets().empty());
}

TEST_F(BossTest, APeriodicSourceRefillsAfterItsPauseAndRefusesWhileEmpty)
{
    int steps = 0;
    // The cola starts waiting; the 500-step cap stops a machine that never refills.
    while (cola_->GetState() == TCPeriodItem::kWaiting && steps < 500) {
        Step();
        ++steps;
    }
    // 100 steps of 0.01 s is the 1 s pause of the first colamachine record.
    EXPECT_NEAR(steps, 100, 1) << "the first record of a name wins: 1 s";
    EXPECT_EQ(cola_->GetCurrentAnimation(), "") << "no clips in this scene";

    // Ready: the boss walks over and takes a cola; the machine waits a new pause.
    boss_->AddTarget(cola_);
    // Loops until the queue empties, for at most one second.
    for (int i = 0; i < 100 && !boss_->GetTargets().empty(); ++i)
        Step();
    EXPECT_EQ(boss_->GetHandItem(TCBoss::kPrimary), "0200");
    EXPECT_EQ(cola_->GetState(), TCPeriodItem::kWaiting);
    // The new pause starts in full right after the take.
    EXPECT_NEAR(cola_->GetRemainingPause(), 1.0f, 0.02f);

    // Empty again: that use alone is refused; the tray clicked after it is still walked to.
    boss_->AddTarget(cola_);
    boss_->AddTarget(tray_);
    Step();
    // Only the cola's use is dropped; the tray stays queued.
    EXPECT_EQ(boss_->GetTargets(), std::list<TCPickItem*>{tray_});
    EXPECT_EQ(boss_->GetHandItem(TCBoss::kSecondary), "");

    // Ready, but both hands full: refused too, unless a hand's product joins the cola for a guest.
    Hold("0100", "0300");
    cola_->SetState(TCPeriodItem::kReady);
    // With both hands full the cola is refused until the client wants 0102, which one hand's
    // product can join into.
    EXPECT_FALSE(cola_->OnUse(boss_, true));
    client_->wanted = "0102";
    EXPECT_TRUE(cola_->OnUse(boss_, true));
}

// A guest clicked twice while she still chooses: the boss waits at her and serves the order she
// then shows; a job he cannot do is dropped alone, its mark turned to a cross.
TEST_F(BossTest, TheQueueWaitsForAChoosingGuestAndDropsOnlyAJobItCannotDo)
{
    // The boss stands at the place already, so the only wait is for her choice.
    TCPickItem* place = FindPickItemByName("client_place01");
    boss_->PlaceAt("client_place01");
    Hold("0300", "");
    client_->deciding = true;
    boss_->AddTarget(place);
    boss_->AddTarget(place);
    for (int i = 0; i < 50; ++i)
        Step();
    // Both clicks stay queued through 0.5 s of choosing.
    EXPECT_EQ(boss_->GetTargets().size(), 2u) << "no trade while she chooses";
    client_->deciding = false;
    client_->wanted = "0300";
    Step();
    EXPECT_EQ(boss_->GetTargets().size(), 1u) << "the first click trades";
    // The 0300 in the primary went to her order.
    EXPECT_EQ(boss_->GetHandItem(TCBoss::kPrimary), "");

    // The second click finds an order the boss does not hold: it alone is refused.
    client_->wanted = "0100";
    // The second click on her is still queued, now ahead of the tray.
    boss_->AddTarget(tray_);
    Step();
    // The second click is dropped alone, since the boss holds no 0100; the tray stays.
    EXPECT_EQ(boss_->GetTargets(), std::list<TCPickItem*>{tray_});
    // The refused job leaves her order as it was.
    EXPECT_EQ(client_->wanted, "0100");
}

TEST_F(BossTest, WashingATableHoldsTheBossThereForTheWashTime)
{
    boss_->PlaceAt("table01");
    Hold("wash", "");
    boss_->AddTarget(FindPickItemByName("table01"));
    boss_->AddTarget(tray_);
    // The first step trades the brush into the wash and starts the 0.5 s wash_time.
    Step();
    ASSERT_EQ(boss_->GetHandItem(TCBoss::kPrimary), "") << "the brush went into the wash";
    EXPECT_TRUE(boss_->IsWashing());
    // 1 + 48 steps is 0.49 s, just short of the wash time.
    for (int i = 0; i < 48; ++i)
        Step();
    EXPECT_EQ(boss_->GetCurrentPoint(), "table01") << "still washing after 0.49 s";
    // At 0.52 s the wash is over and the boss has moved on to the tray's click.
    for (int i = 0; i < 3; ++i)
        Step();
    EXPECT_FALSE(boss_->IsWashing());
    EXPECT_EQ(boss_->GetCurrentPoint(), "tray") << "on to the next click";
}

TEST_F(BossTest, SpeedAddsTheUpgradeAndTheBonus)
{
    EXPECT_FLOAT_EQ(boss_->GetMoveSpeed(), 200.0f);
    // Owning the upgrade adds speed_add_upgrade's 50.
    board_.bossSpeedOwned = true;
    EXPECT_FLOAT_EQ(boss_->GetMoveSpeed(), 250.0f);
    boss_->StartSpeedBonus(boss_->GetParams()->bonusSpeedTime3);
    // The bonus adds its 100 on top: 200 + 50 + 100.
    EXPECT_FLOAT_EQ(boss_->GetMoveSpeed(), 350.0f);

    // A bonus started while one runs keeps the longer time.
    for (int i = 0; i < 100; ++i)
        Step();
    // After 100 steps (1 s), 5 - 1 = 4 s are left.
    EXPECT_NEAR(boss_->GetSpeedBonusLeft(), 4.0f, 0.01f);
    boss_->StartSpeedBonus(2.0f);
    // A shorter bonus does not cut the 4 s left.
    EXPECT_NEAR(boss_->GetSpeedBonusLeft(), 4.0f, 0.01f);
    boss_->StartSpeedBonus(boss_->GetParams()->bonusSpeedTime4);
    // A longer bonus replaces the time left with its full 8 s.
    EXPECT_FLOAT_EQ(boss_->GetSpeedBonusLeft(), 8.0f);
    // 801 steps run past 8 s, so the bonus must have ended.
    for (int i = 0; i < 801; ++i)
        Step();
    EXPECT_FALSE(boss_->IsSpeedBonusOn());
    // The upgrade still holds after the bonus ends.
    EXPECT_FLOAT_EQ(boss_->GetMoveSpeed(), 250.0f);
}

TEST_F(BossTest, TheClipsShowTheHands)
{
    struct Row {
        const char *primary, *secondary, *idle, *move;
    };
    const Row rows[] = {
        {"0100", "0200", "boss_idle_full_second", "boss_move_full_second"},
        {"0100", "", "boss_idle_full", "boss_move_full"},
        {"", "0200", "boss_idle_second", "boss_move_second"},
    };
    for (const Row& row : rows) {
        Hold(row.primary, row.secondary);
        EXPECT_EQ(boss_->IdleClip(), row.idle);
        EXPECT_EQ(boss_->MoveClip(), row.move);
    }
    Hold("", "");
    EXPECT_EQ(boss_->MoveClip(), "boss_move_empty");
    std::set<std::string> idles;
    // The empty-handed idle clip is picked at random from two; 50 draws make seeing both near
    // certain.
    for (int i = 0; i < 50; ++i)
        idles.insert(boss_->IdleClip());
    EXPECT_EQ(idles, (std::set<std::string>{"boss_idle_empty1", "boss_idle_empty2"}));
}

TEST_F(BossTest, WalkingPlaysTheStepsFastWhileTheBonusRuns)
{
    // The tray is a 200 px walk from A.
    boss_->AddTarget(tray_);
    Step();
    EXPECT_EQ(trace_, Trace{"sound boss_steps"});
    while (!boss_->GetTargets().empty())
        Step();
    // The step sound is played once per walk, not once per step.
    EXPECT_EQ(trace_, (Trace{"sound boss_steps", "tutorial 5", "tutorial 10"})) << "one step sound a walk";
    trace_.clear();
    boss_->StartSpeedBonus(5.0f);
    boss_->AddTarget(FindPickItemByName("table01"));
    Step();
    EXPECT_EQ(trace_, Trace{"sound boss_steps_fast"});
}

// A boss with a drawn body, in a run with an application for its images.
class BossTrail : public BossTest {
protected:
    // An application object for the BossTrail tests, which write and load images.
    Nubra::NubraAppBase app_;
};

TEST_F(BossTrail, TheSpeedBonusLeavesGhostsThatFadeWithinAFewSteps)
{
    ImageLib::Image sheet(10, 20);
    std::fill(sheet.GetBits(), sheet.GetBits() + sheet.PixelCount(), 0xFFFF0000u);
    ASSERT_TRUE(ImageLib::WritePNGImage("gfx/sheet.png", sheet));
    // Only the clip the ghost's body shows with a full primary hand has images.
    WriteAnimation("boss", {MakeClip("bossboss_idle_full")});
    auto* ghost = static_cast<TCBoss*>(Add<TCBoss>("<object name='ghost'><part name='boss'/></object>"));
    ghost->BindPerson();
    ghost->SetActive(true);
    ghost->SetHand(TCBoss::kPrimary, "0100");
    // The arrival notice makes the body show its idle clip for the hand it holds.
    ghost->Notify(TCItem::kNotifyArrived);
    const TCItemPart* body = ghost->FindPart("boss");
    ASSERT_EQ(body->GetCurrentClip(), "boss_idle_full");

    // A 0.5 s bonus lasts 50 updates at 0.01 s.
    ghost->StartSpeedBonus(0.5f);
    for (int i = 0; i < 30; ++i)
        ghost->Update();
    // One ghost a step, each living 70 / (500 x 0.01) = 14 steps.
    EXPECT_NEAR(double(body->GetTrailSize()), 14.0, 1.0);
    // 55 updates in all is past the 50 the bonus lasts.
    for (int i = 0; i < 25; ++i)
        ghost->Update();
    EXPECT_FALSE(ghost->IsTrailOn()) << "the bonus ran out";
    EXPECT_GT(body->GetTrailSize(), 0u) << "the last ghosts still fade";
    // 15 more updates exceed the 14-step life of the last ghosts.
    for (int i = 0; i < 15; ++i)
        ghost->Update();
    EXPECT_EQ(body->GetTrailSize(), 0u);
}

TEST_F(BossTest, AnIdleReplayFollowsTheHandsAsTheyAreWhenItIsArmed)
{
    Hold("0100", "");
    // The clip asked for is replaced by the one the current hands call for.
    boss_->ScheduleAnimation(nullptr, "boss_idle_empty2");
    EXPECT_EQ(boss_->GetScheduledAnimation(), "boss_idle_full") << "he took something since the clip began";
    Hold("", "");
    boss_->ScheduleAnimation(nullptr, "boss_idle_empty2");
    EXPECT_EQ(boss_->GetScheduledAnimation(), "boss_idle_empty2") << "either empty-handed clip fits";
}

TEST_F(BossTrail, AnIdleReplayDueOnTheWayLeavesTheWalkItsClipAndNoneFiresAfterTheLevel)
{
    ImageLib::Image sheet(10, 20);
    // The sheet is left unfilled; the test checks clip choice, not pixels.
    ASSERT_TRUE(ImageLib::WritePNGImage("gfx/sheet.png", sheet));
    WriteAnimation("boss", {MakeClip("bossboss_idle_empty1"), MakeClip("bossboss_idle_empty2"),
                            MakeClip("bossboss_move_empty")});
    // A second boss with a body; the floor's walker goes by the name.
    auto* walker = static_cast<TCBoss*>(Add<TCBoss>("<object name='boss' start_point='A'><part name='boss'/></object>"));
    walker->BindPerson();
    walker->SetActive(true);
    const TCItemPart* body = walker->FindPart("boss");
    for (const char* idle : {"boss_idle_empty1", "boss_idle_empty2"})
        walker->AddAnimationTiming(idle, 0, 0.05f, 0.05f);
    walker->ScheduleAnimation(nullptr, "boss_idle_empty1");
    walker->AddTarget(tray_);
    for (int i = 0; i < 10; ++i)
        walker->Update();
    ASSERT_TRUE(walker->IsMoving());
    // While walking, the move clip holds even though an idle clip was scheduled.
    EXPECT_EQ(body->GetCurrentClip(), "boss_move_empty");

    walker->ScheduleAnimation(nullptr, "boss_idle_empty1");
    // Resetting after scheduling must keep the scheduled idle from replacing the walk's clip
    // later.
    walker->ResetAnimation();
    for (int i = 0; i < 10; ++i)
        walker->Update();
    EXPECT_EQ(body->GetCurrentClip(), "boss_move_empty") << "the idle clips' images are gone";
}

TEST_F(BossTrail, TheHeldItemsShowWhatTheHandsHoldOverTheBody)
{
    WriteAnimation("held_items", {MakeClip("held_items0200")});
    // In the object's XML, one held_items part comes before the body and one after; FindPart's
    // index 0 is the primary hand and 1 the secondary.
    auto* carrier = static_cast<TCBoss*>(Add<TCBoss>(
        "<object name='carrier'><part name='held_items'/><part name='boss' order0_x='0' order0_y='50' order1_x='10' "
        "order1_y='50' order2_x='20' order2_y='50'/><part name='held_items'/></object>"));
    // The counter's order line at y=90 lies below the body's at y=50.
    Add<TCItem>("<object name='counter'><part name='top' order0_x='0' order0_y='90' order1_x='10' order1_y='90' "
                "order2_x='20' order2_y='90'/></object>");
    carrier->BindPerson();
    carrier->SetActive(true);
    const TCItemPart* primary = carrier->FindPart("held_items", 0);
    const TCItemPart* secondary = carrier->FindPart("held_items", 1);
    EXPECT_FALSE(primary->IsDrawable());
    carrier->SetHand(TCBoss::kPrimary, "0200");
    carrier->SetHand(TCBoss::kSecondary, "0900");
    EXPECT_TRUE(primary->IsDrawable());
    // Only "0200" has a held_items clip written, so a 0900 in the hand draws nothing.
    EXPECT_FALSE(secondary->IsDrawable()) << "an item without a picture shows nothing";
    carrier->SetHand(TCBoss::kPrimary, "");
    EXPECT_FALSE(primary->IsDrawable());

    // The solver orders every part in the item list; only the carrier's and the counter's parts
    // are kept for the check.
    TCZOrderSolver solver(GetItemList());
    solver.Rebuild();
    std::vector<std::string> order;
    for (const TCBoardPart* part : solver.GetOrder()) {
        const auto* itemPart = static_cast<const TCItemPart*>(part);
        if (itemPart->GetOwner().HasName("carrier") || itemPart->GetOwner().HasName("counter"))
            order.push_back(itemPart->GetName());
    }
    // Both held parts follow the body directly, whatever their place in the XML, and the counter's
    // top comes after them all.
    EXPECT_EQ(order, (std::vector<std::string>{"boss", "held_items", "held_items", "top"}));
}

} // namespace
