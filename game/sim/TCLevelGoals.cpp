/*
 * Tracks a level's five counted tasks and its goal flags, reporting each counter change through a
 * callback. Separately, it counts a rush of serves that breaks when no serve comes within a
 * timeout.
 */
#include "game/sim/TCLevelGoals.h"

#include "engine/core/GameClock.h"
#include "engine/core/Log.h"
#include "engine/core/XmlHelpers.h"
#include "game/sim/TCBoardCore.h"
#include "game/sim/TutorialPort.h"

namespace {

constexpr const char* kTaskNames[TCLevelGoals::kTaskCount] = {"coin", "happy", "clean", "speed", "ice"};
// A day holds a few dozen chains at most: far more could never be met.
constexpr int kMostTasks = 1000;

} // namespace

void TCLevelGoals::Load(pugi::xml_node level)
{
    // Counters are zeroed first, so a level without "achparams" has no tasks and AllTasksDone
    // holds at once.
    targets_.fill(0);
    remaining_.fill(0);
    const pugi::xml_node params = level.child("achparams");
    if (!params) {
        WriteLog("WARNING: no 'achparams'  in level.");
        return;
    }
    for (int task = 0; task < kTaskCount; ++task) {
        if (!params.attribute(kTaskNames[task]))
            WriteLog("WARNING: no attribute '%s' in 'achparams'.", kTaskNames[task]);
        XmlGetIntIn(params, kTaskNames[task], 0, kMostTasks, targets_[task]);
        remaining_[task] = targets_[task];
    }
}

void TCLevelGoals::Start()
{
    happy_ = true;
    clean_ = true;
}

void TCLevelGoals::CountTask(int task)
{
    // The sound plays only on the step that brings a counter to zero. An out-of-range or finished
    // task changes nothing, though the callback still runs.
    if (task >= 0 && task < kTaskCount && remaining_[task] > 0 && --remaining_[task] == 0)
        PlayGameSound("task_complete");
    Changed();
}

void TCLevelGoals::Reset()
{
    remaining_ = targets_;
    Changed();
}

bool TCLevelGoals::AllTasksDone() const
{
    for (int remaining : remaining_)
        if (remaining > 0)
            return false;
    return true;
}

bool TCLevelGoals::IsGoalMet(int goal) const
{
    switch (goal) {
    case kHappyClients:
        return happy_;
    case kCleanWorkers:
        return clean_;
    case kExpertMoney:
        // This goal stays unmet while no expert check is set.
        return expertMet_ && expertMet_();
    case kAllTasks:
        return AllTasksDone();
    case kEveryGoal:
        return IsGoalMet(kHappyClients) && IsGoalMet(kCleanWorkers) && IsGoalMet(kExpertMoney) &&
               IsGoalMet(kAllTasks);
    default:
        return false;
    }
}

void TCLevelGoals::Changed() const
{
    if (changed_)
        changed_();
}

TCLevelGoals& LevelGoals()
{
    static TCLevelGoals goals;
    return goals;
}

void TCRushBonus::Load(pugi::xml_node config)
{
    const pugi::xml_node node = config.child("bonus_config");
    XmlGetFloat(node, "rush_timeout", timeout_);
    XmlGetInt(node, "start_count", startCount_);
}

void TCRushBonus::Reset()
{
    count_ = 0;
    time_ = 0.0f;
    ApplyTutorialRule(kTutorialRushReset);
}

void TCRushBonus::Count()
{
    // With a start count of 3, the rush fires on the third serve and on every one after it until
    // the count resets.
    ++count_;
    time_ = 0.0f;
    // Without a configured start count no chain is long enough.
    if (startCount_ > 0 && count_ >= startCount_ && onRush_)
        onRush_();
}

void TCRushBonus::Update()
{
    time_ += gFrameTime;
    // The timer restarts on each Count, so the chain breaks only when the gap between serves
    // reaches the timeout.
    if (time_ >= timeout_)
        Reset();
}
