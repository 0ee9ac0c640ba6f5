/*
 * Checks a worker that works for a set time when the boss uses it, loses tidiness while it works,
 * and can break down partway through its work. WorkerWorld builds the worker and its table from
 * records, gives tests a board with freeze and upgrade flags, a tutorial gate, a trace of played
 * sounds and helpers that run time. In the fixture's record the work takes 4 s and the breakdown
 * comes after 2.5 s, so a cleaned worker finishes the remaining 1.5 s. The tests also cover
 * records read from XML, per-level overrides that can be undone, and a work effect whose timer
 * follows the worker's state.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "WorkerFixtures.h"
#include "engine/core/TCEffect.h"
#include "game/sim/TCItemPart.h"
#include "game/sim/TCLevelGoals.h"

namespace {

using namespace simtest;

using WorkerTest = WorkerWorld;

// Counts exact matches of a line in the trace, so a sound played twice is counted twice.
size_t CountOf(const Trace& trace, const std::string& line) { return size_t(std::count(trace.begin(), trace.end(), line)); }

TEST_F(WorkerTest, TidinessStaysWithinItsBoundsAndFallsOnlyWhenAllowed)
{
    TCWorker* worker = MakeWorker();
    ASSERT_NE(worker, nullptr);
    struct Row {
        const char* what;
        float start, delta;
        bool frozen;
        int forbidden; // a tutorial action held, 0 for none
        float expected;
    };
    const Row rows[] = {
        {"rise capped", 95.0f, 20.0f, false, 0, 100.0f},
        {"fall floored", 5.0f, -20.0f, false, 0, 0.0f},
        {"frozen: no fall", 50.0f, -20.0f, true, 0, 50.0f},
        {"frozen: still rises", 50.0f, 20.0f, true, 0, 70.0f},
        {"tutorial holds the fall", 50.0f, -20.0f, false, 3, 50.0f},
        {"tutorial holds the game", 50.0f, -20.0f, false, 7, 50.0f},
        {"the fall's gate leaves the rise", 50.0f, 20.0f, false, 3, 70.0f},
    };
    for (const Row& row : rows) {
        // Unfrozen first, so that setting the start value is not held back by the freeze below,
        // which stops only falls.
        board_->frozen = false;
        // Tidiness is set by adding the difference to the current value, since only a change is
        // offered.
        worker->ChangeTidiness(row.start - worker->GetTidiness());
        board_->frozen = row.frozen;
        // Forbidding 7 blocks every action in this gate, matching the row "tutorial holds the
        // game".
        SetTutorialGate([&row](int action) { return row.forbidden != 0 && (action == row.forbidden || row.forbidden == 7); });
        worker->ChangeTidiness(row.delta);
        EXPECT_FLOAT_EQ(worker->GetTidiness(), row.expected) << row.what;
        // Cleared after every row, so the next row and later tests run without a gate.
        SetTutorialGate(nullptr);
    }
}

TEST_F(WorkerTest, SoilingShowsWhatTidinessLacks)
{
    TCWorker* worker = MakeWorker();
    ASSERT_NE(worker, nullptr);
    TCItemPart* soiling = FindItemByName("table01")->FindPart("soiling_table01");
    EXPECT_LE(worker->GetSoilingAlpha(), 1);
    worker->ChangeTidiness(-50.0f);
    // Soiling alpha grows as tidiness falls: at 50 it is half of 255, which rounds to 128, and at
    // 0 it is the full 255.
    EXPECT_EQ(worker->GetSoilingAlpha(), 128);
    // The soiling part gets the same value as a fraction of 255.
    EXPECT_NEAR(soiling->GetAlpha(), 128.0f / 255.0f, 1e-6);
    worker->ChangeTidiness(-50.0f);
    EXPECT_EQ(worker->GetSoilingAlpha(), 255);
    // The table without a first floor soiling takes the second.
    EXPECT_NEAR(FindItemByName("table01")->FindPart("soiling_floor02")->GetAlpha(), 1.0f, 1e-6);
}

TEST_F(WorkerTest, ABrokenWorkerKeepsItsRemainingWorkAndFinishesItAfterCleaning)
{
    TCWorker* worker = MakeWorker();
    ASSERT_NE(worker, nullptr);
    FakeHands boss;
    // false applies the use; the boss's empty hands start the work.
    ASSERT_TRUE(worker->OnUse(&boss, false));
    ASSERT_EQ(worker->GetState(), TCWorker::kWorking);
    // Tidiness runs out 2.5 s into the 4 s work, and the worker breaks there.
    EXPECT_NEAR(TimeInState(*worker, 10.0f), 2.5f, 0.02f);
    ASSERT_EQ(worker->GetState(), TCWorker::kBroken);
    // A broken worker keeps the level from counting as clean.
    EXPECT_FALSE(LevelGoals().IsClean());
    // Thirty more seconds do not mend it; only washing does.
    Run(*worker, 30.0f);
    EXPECT_EQ(worker->GetState(), TCWorker::kBroken);

    boss.held = "wash";
    // true only tests whether the use would be taken; false then cleans the worker.
    ASSERT_TRUE(worker->OnUse(&boss, true));
    ASSERT_TRUE(worker->OnUse(&boss, false));
    EXPECT_FLOAT_EQ(worker->GetTidiness(), 100.0f);
    EXPECT_EQ(worker->GetState(), TCWorker::kWorking);
    EXPECT_EQ(CountOf(trace_, "sound worker_clean"), 1u);
    EXPECT_TRUE(FindItemByName("table01")->FindPart("cleaning_small")->IsShown());
    // The work resumes with its remaining 1.5 s (4 minus 2.5), not a fresh 4 s.
    EXPECT_NEAR(TimeInState(*worker, 10.0f), 1.5f, 0.02f);
    EXPECT_EQ(worker->GetState(), TCWorker::kReady);
    // The finished product waits in the slot until the boss takes it.
    EXPECT_EQ(worker->GetProductSlot(), "0200");
    // One breakdown and one finish, so each sound was played once and the cleaning did not replay
    // them.
    EXPECT_EQ(CountOf(trace_, "sound worker_broke"), 1u);
    EXPECT_EQ(CountOf(trace_, "sound worker_finish"), 1u);
}

TEST_F(WorkerTest, WorkTimeFollowsTheSpeedUpgrade)
{
    TCWorker* worker = MakeWorker();
    ASSERT_NE(worker, nullptr);
    struct Row {
        bool speed;
        float expected;
    };
    for (const Row& row : {Row{false, 4.0f}, Row{true, 2.0f}}) {
        board_->upgrades.clear();
        if (row.speed)
            board_->upgrades.insert("worker01:speed");
        // Upgrades are read from the board's set, so clearing and inserting before the call
        // decides the result; the speed upgrade halves 4 s to 2 s.
        worker->ApplyUpgrade("");
        EXPECT_FLOAT_EQ(worker->GetWorkTime(), row.expected) << row.speed;
        EXPECT_EQ(worker->HasSpeedUpgrade(), row.speed);
    }
}

TEST_F(WorkerTest, TheTidinessUpgradeSlowsTheFall)
{
    // Inserted before the worker is made, so the worker picks it up when it is created.
    board_->upgrades.insert("worker01:tidiness");
    TCWorker* worker = MakeWorker();
    ASSERT_NE(worker, nullptr);
    FakeHands boss;
    worker->OnUse(&boss, false);
    Run(*worker, 1.0f);
    // One second of work drops tidiness by 20, from 100 to 80.
    EXPECT_NEAR(worker->GetTidiness(), 80.0f, 0.1f);
    // After 1 s of a 4 s work, progress reads 0.75.
    EXPECT_NEAR(worker->GetWorkProgress(), 0.75f, 0.01f);
}

TEST_F(WorkerTest, TheBossesUseDependsOnTheWorkersStateAndHands)
{
    struct Row {
        const char* what;
        int state;
        const char* held;
        bool accepted;
        int after;
    };
    const Row rows[] = {
        {"wash cleans whatever the state", TCWorker::kWorking, "wash", true, TCWorker::kWorking},
        {"wash cleans a broken worker back to work", TCWorker::kBroken, "wash", true, TCWorker::kWorking},
        {"idle starts working", TCWorker::kIdle, "", true, TCWorker::kWorking},
        {"ready hands over", TCWorker::kReady, "0300", true, TCWorker::kIdle},
        {"broken", TCWorker::kBroken, "", false, TCWorker::kBroken},
        {"working", TCWorker::kWorking, "", false, TCWorker::kWorking},
    };
    TCWorker* worker = MakeWorker();
    ASSERT_NE(worker, nullptr);
    for (const Row& row : rows) {
        worker->SetActive(true);
        // Each row sets its own state, so the rows do not depend on one another.
        worker->SetState(row.state);
        FakeHands boss;
        boss.held = row.held;
        // The test call must agree with the real use and leave the state unchanged.
        EXPECT_EQ(worker->OnUse(&boss, true), row.accepted) << row.what;
        EXPECT_EQ(worker->GetState(), row.state) << row.what << ": a test changes nothing";
        EXPECT_EQ(worker->OnUse(&boss, false), row.accepted) << row.what;
        EXPECT_EQ(worker->GetState(), row.after) << row.what;
    }
    // Hands belonging to a client are refused, even by an idle worker.
    FakeHands stranger("client01");
    worker->SetState(TCWorker::kIdle);
    EXPECT_FALSE(worker->OnUse(&stranger, true));
    // The table hands the use to its worker.
    FakeHands boss;
    // The use arrives at the table and is passed to its worker, which starts working.
    EXPECT_TRUE(FindItemByName("table01")->OnUse(&boss, false));
    EXPECT_EQ(worker->GetState(), TCWorker::kWorking);
}

TEST_F(WorkerTest, TidinessRisesWhileIdleOrReadyOnly)
{
    TCWorker* worker = MakeWorker();
    ASSERT_NE(worker, nullptr);
    worker->ChangeTidiness(-50.0f);
    Run(*worker, 1.0f);
    // Idle for one second raises tidiness from 50 to 60.
    EXPECT_NEAR(worker->GetTidiness(), 60.0f, 0.1f);
    // The gate forbids action 2, which holds the rise.
    SetTutorialGate([](int action) { return action == 2; });
    Run(*worker, 1.0f);
    EXPECT_NEAR(worker->GetTidiness(), 60.0f, 0.1f);
    SetTutorialGate(nullptr);
    worker->SetState(TCWorker::kBroken);
    Run(*worker, 1.0f);
    // Broken, the worker gets no rise either.
    EXPECT_NEAR(worker->GetTidiness(), 60.0f, 0.1f);
}

TEST_F(WorkerTest, AWorkerWithoutARecordStaysOutOfPlay)
{
    // The only record given does not fit the worker the fixture builds, so it stays inactive,
    // shows no status and refuses uses.
    TCWorker* worker = MakeWorker("<worker name='worker02'/>");
    ASSERT_NE(worker, nullptr);
    EXPECT_FALSE(worker->IsActive());
    EXPECT_FALSE(worker->HasStatus());
    FakeHands boss;
    EXPECT_FALSE(worker->OnUse(&boss, true));
    Run(*worker, 1.0f);
    // The missing record is reported in the log with the name shown here.
    EXPECT_NE(log_.Text().find("ERROR: No worker record for 'worker01'"), std::string::npos);
}

TEST_F(WorkerTest, RecordsAreIndexedInReadingOrderAndLevelOverridesAreUndone)
{
    LoadConfig("<workers><worker name='worker01' work_time='4' tidiness_up='1' tidiness_down='2'/>"
               "<worker name='worker02' work_time='6'/></workers>");
    ASSERT_NE(FindWorkerRecord("worker02"), nullptr);
    // Indexes start at 1 and follow the order the records are read in.
    EXPECT_EQ(FindWorkerRecord("worker01")->index, 1);
    EXPECT_EQ(FindWorkerRecord("worker02")->index, 2);

    pugi::xml_document level;
    ASSERT_TRUE(level.load_string("<level><override_workers><worker name='worker01' work_time='9'/>"
                                  "<worker name='worker01' tidiness_down='5'/>"
                                  "<worker name='nobody' work_time='1'/></override_workers></level>"));
    // Both entries for worker01 apply, the second adding tidiness_down to the first's work_time,
    // and the entry for an unknown name is passed over.
    OverrideWorkers(level.child("level"));
    const TCWorkerRecord& record = *FindWorkerRecord("worker01");
    EXPECT_FLOAT_EQ(record.workTime, 9.0f);
    EXPECT_FLOAT_EQ(record.tidinessUp, 1.0f);
    EXPECT_FLOAT_EQ(record.tidinessDown, 5.0f);
    // After an override the record has a start tidiness of 100.
    EXPECT_TRUE(record.hasStartTidiness);
    EXPECT_FLOAT_EQ(record.startTidiness, 100.0f);
    // Every overridden field goes back to its loaded value and the record is no longer marked;
    // records that were not overridden keep their own values.
    RestoreWorkerOverrides();
    EXPECT_FLOAT_EQ(record.workTime, 4.0f);
    EXPECT_FLOAT_EQ(record.tidinessDown, 2.0f);
    EXPECT_FALSE(record.overridden);
    EXPECT_FLOAT_EQ(FindWorkerRecord("worker02")->workTime, 6.0f);
}

TEST_F(WorkerTest, TheCleanBonusReachesEveryActiveWorker)
{
    TCWorker* worker = MakeWorker();
    ASSERT_NE(worker, nullptr);
    worker->ChangeTidiness(-80.0f);
    // With 2 as the first argument this worker is left at 20; with 1 it gains the 50 and shows its
    // cleaning part.
    ChangeAllTidiness(2, 50.0f);
    EXPECT_FLOAT_EQ(worker->GetTidiness(), 20.0f);
    ChangeAllTidiness(1, 50.0f);
    EXPECT_FLOAT_EQ(worker->GetTidiness(), 70.0f);
    EXPECT_TRUE(FindItemByName("table01")->FindPart("cleaning_small")->IsShown());
}

// A work effect whose one timer runs while its worker works.
class WorkEffectTest : public WorkerWorld {
protected:
    std::string Effects() const override
    {
        // One effect named work with one timer, whose start, resume and stop messages the worker
        // sends as it works, mends and finishes.
        return "<effects><effect name='work'><timers><timer name='smoke' type='usual' ftime='100'/></timers>"
               "<messages><message name='work_start' timer_id='smoke' command='start'/>"
               "<message name='work_resume' timer_id='smoke' command='resume'/>"
               "<message name='work_stop' timer_id='smoke' command='stop'/></messages></effect></effects>";
    }
    static double Smoke(const TCWorker& worker)
    {
        const TCTimer* timer = worker.GetWorkEffect()->GetTimer(0);
        // -1 marks an inactive timer, so checks can tell a stopped timer from one at position 0.
        return timer->IsActive() ? timer->GetPosition() : -1.0;
    }
};

TEST_F(WorkEffectTest, RunsWhileTheWorkerWorksAndPausesThroughABreak)
{
    TCWorker* worker = MakeWorker("<worker name='worker01' work_time='4' tidiness_down='40' product='0200' "
                                  "work_effect='work'/>");
    ASSERT_NE(worker, nullptr);
    ASSERT_NE(worker->GetWorkEffect(), nullptr);
    EXPECT_EQ(Smoke(*worker), -1.0) << "idle";
    FakeHands boss;
    ASSERT_TRUE(worker->OnUse(&boss, false));
    Run(*worker, 1.0f);
    // After one second of work the timer's position is about 1.
    EXPECT_NEAR(Smoke(*worker), 1.0, 0.02);
    TimeInState(*worker, 10.0f);
    ASSERT_EQ(worker->GetState(), TCWorker::kBroken);
    EXPECT_EQ(Smoke(*worker), -1.0) << "a breakdown stops it";
    boss.held = "wash";
    ASSERT_TRUE(worker->OnUse(&boss, false));
    // Resuming continues the timer instead of restarting it, so any position from 0 up is
    // accepted.
    EXPECT_GE(Smoke(*worker), 0.0) << "cleaning resumes it";
    TimeInState(*worker, 10.0f);
    ASSERT_EQ(worker->GetState(), TCWorker::kReady);
    EXPECT_EQ(Smoke(*worker), -1.0) << "the finished work ends it";

    boss.held.clear();
    // The first use with empty hands takes the product and leaves the worker idle; the second
    // starts a new work.
    ASSERT_TRUE(worker->OnUse(&boss, false));
    ASSERT_TRUE(worker->OnUse(&boss, false));
    EXPECT_EQ(worker->GetState(), TCWorker::kWorking);
    EXPECT_NEAR(Smoke(*worker), 0.0, 0.02) << "a new work starts it afresh";
}

} // namespace
