/*
 * Runs the in-level heads-up display built from the UI document's "hud" node. Build binds named
 * widgets and task labels and loads the clock frame lists; any name that is missing is left null
 * or left out of its group, and every helper tolerates that. Level calls switch between the career
 * and survival parts, the goal and expert panels, splashes, lives, task counters and tutorial
 * messages. Update, which runs each frame while the display is visible, restores the goal panel,
 * hides finished indicators and advances the clock. The clock frames stay locked for as long as
 * the HUD is shown.
 */
#include "game/sim/TBoard_Hud.h"

#include <algorithm>
#include <iterator>

#include "engine/core/Log.h"
#include "engine/core/TCEffect.h"
#include "engine/core/TCEngine.h"
#include "engine/core/TCLocalization.h"
#include "engine/core/TCSound.h"
#include "engine/core/TCTexture.h"
#include "engine/ui/TCText.h"
#include "framework/util/StringUtils.h"
#include "game/sim/TCTutorialScript.h"

namespace {

void SetShown(TCCandyWidget* widget, bool show)
{
    if (widget)
        widget->SetVisible(show);
}

void SetShown(const std::vector<TCCandyWidget*>& group, bool show)
{
    for (TCCandyWidget* widget : group)
        SetShown(widget, show);
}

// Shown with its effect from the start, whether or not it was up already.
void Replay(TCCandyWidget* widget)
{
    if (!widget)
        return;
    widget->SetVisible(true);
    widget->RunEffect("onshow");
}

bool IsEffectRunning(const TCCandyWidget* widget) { return widget->GetEffect() && widget->GetEffect()->IsRunning(); }

void HideAndStop(TCCandyWidget* widget)
{
    if (!widget)
        return;
    if (TCEffect* effect = widget->GetEffect())
        effect->StopTimers();
    widget->SetVisible(false);
}

void SetLabel(TCCandyWidget* widget, const std::wstring& text)
{
    if (TCText* label = widget ? widget->AsText() : nullptr)
        label->SetLabel(text);
}

// The tasks' names by the order of their counts: coin, happy, clean, speed, ice.
constexpr const char* kTaskNames[] = {"hud_task_coin", "hud_task_happy", "hud_task_clean", "hud_task_speed",
                                      "hud_task_ice"};
static_assert(std::size(kTaskNames) == std::tuple_size_v<TCTaskCounts>);

// Reads indices from 0 until the first missing texture, so "hud_watch00", "hud_watch01" and onward
// stop at a gap. An empty list leaves the clock untouched.
std::vector<TCImageRef> FrameList(const char* format)
{
    std::vector<TCImageRef> frames;
    for (int i = 0;; ++i) {
        TCImageRef frame = FindTexture(Nubra::StrFormat(format, i));
        if (!frame)
            return frames;
        frames.push_back(frame);
    }
}

// Depth-first with each parent before its children. The skipped widget's whole subtree is left
// out, and so is any child that is not a TCCandyWidget, together with its children.
void CollectElements(TCCandyWidget* root, const TCCandyWidget* skip, std::vector<TCCandyWidget*>& list)
{
    for (Nubra::Widget* widget : root->children)
        if (auto* child = dynamic_cast<TCCandyWidget*>(widget); child && child != skip) {
            list.push_back(child);
            CollectElements(child, skip, list);
        }
}

} // namespace

TBoard_Hud::TBoard_Hud(TCCandyWidget* parent, TCEngine* app, TCHudBoard* board) : TCDialog(parent, app), board_(board)
{
}

void TBoard_Hud::Build(pugi::xml_node uiRoot)
{
    FindDialogNode(uiRoot, "hud");
    BindElements();
    NameTasks();
    watchFrames_ = FrameList("hud_watch%02d");
    upgradeFrames_ = FrameList("hud_upgrade_%02d");
}

TCCandyWidget* TBoard_Hud::Find(const std::string& name) const { return FindBelow(this, name); }

void TBoard_Hud::BindElements()
{
    // A group holds only the names that were found, in the listed order.
    auto group = [this](std::initializer_list<const char*> names) {
        Group widgets;
        for (const char* name : names)
            if (TCCandyWidget* widget = Find(name))
                widgets.push_back(widget);
        return widgets;
    };
    goalDisplay_ = group({"goal_bkg", "goal_value", "goal_text", "money_goal_value", "money_goal_value_ghost"});
    expertDisplay_ =
        group({"expert_bkg", "expert_value", "expert_text", "money_expert_value", "money_expert_value_ghost"});
    splashes_ = group({"goal_splash", "expert_splash", "success_splash", "fail_splash", "surv_end_splash"});
    smiles_ = group({"smile01", "smile02", "smile03"});
    upgrade_ = group({"upgrade_btn", "upgrade_back"});
    goalSplash_ = Find("goal_splash");
    expertSplash_ = Find("expert_splash");
    expertStars_ = FindBelow(expertSplash_, "stars");
    survivalEndSplash_ = Find("surv_end_splash");
    careerPart_ = Find("left_part");
    survivalPart_ = Find("left_survival_part");
    careerClock_ = FindBelow(careerPart_, "clock");
    survivalClock_ = FindBelow(survivalPart_, "clock");
    // Element i is named "life_i", starting at "life_0".
    for (int i = 0; i < int(lifeElements_.size()); ++i)
        lifeElements_[size_t(i)] = Find(Nubra::StrFormat("life_%d", i));
    menuButton_ = Find("menu_btn");
    upgradeButton_ = Find("upgrade_btn");
    skipDialog_ = Find("skip_tutorial_dlg");
    skipButton_ = FindBelow(skipDialog_, "skip");
    tutorial_ = Find("tutorial");
    pointer_ = Find("tutor_reset_widget");
    globalClean_ = Find("globalclean");
    freeze_ = Find("freeze");
    achievements_ = Find("achievments");
}

std::array<TCCandyWidget*, 2> TBoard_Hud::TaskEntry(int task) const
{
    // Task entries are numbered from 1, so task 0 maps to "achiev_1" and "achiev_1_ghost".
    return {FindBelow(achievements_, Nubra::StrFormat("achiev_%d", task + 1)),
            FindBelow(achievements_, Nubra::StrFormat("achiev_%d_ghost", task + 1))};
}

void TBoard_Hud::NameTasks()
{
    for (int task = 0; task < int(std::size(kTaskNames)); ++task)
        for (TCCandyWidget* widget : TaskEntry(task))
            SetLabel(FindBelow(widget, "achiev_nm"), GetApp()->GetLocalization().GetText(kTaskNames[task]));
}

void TBoard_Hud::AddMiniGame(TCCandyWidget* miniGame)
{
    AddChild("minigame", miniGame);
    // The list is rebuilt on each call, so an earlier mini-game's elements do not stay in it.
    sceneList_.clear();
    CollectElements(this, miniGame, sceneList_);
    // Each collected element is raised in collection order, so they keep their order among
    // themselves while the mini-game, left out of the list, falls behind them.
    for (TCCandyWidget* element : sceneList_)
        element->GetParent()->BringToFront(element);
}

TCCandyWidget* TBoard_Hud::GetSceneListItem(int index) const
{
    // The index is 1-based: 0, a negative value or anything past the size gives null.
    return index >= 1 && index <= GetSceneListSize() ? sceneList_[size_t(index - 1)] : nullptr;
}

void TBoard_Hud::ShowDisplay(bool show)
{
    if (show)
        Show();
    else
        Hide();
}

void TBoard_Hud::StartLevelDisplay(bool survival)
{
    SetShown(splashes_, false);
    // ModeFrames depends on the mode. Unlocking before survival_ changes and locking after it
    // moves the lock onto the frames of the new mode.
    if (framesLocked_) {
        LockFrames(false);
        survival_ = survival;
        LockFrames(true);
    }
    survival_ = survival;
    // -1 matches no frame, so the next UpdateClock always sets one.
    clockFrame_ = -1;
    ShowGoalDisplay(true);
    SetShown(survivalPart_, survival);
    SetShown(careerPart_, !survival);
    HideBonusIndicators();
}

void TBoard_Hud::EndLevelDisplay()
{
    for (TCCandyWidget* life : lifeElements_)
        SetShown(life, false);
    livesShown_ = 0;
    SetShown(careerPart_, false);
    SetShown(survivalPart_, false);
    for (TCCandyWidget* splash : splashes_)
        HideAndStop(splash);
    SetShown(goalDisplay_, false);
    SetShown(expertDisplay_, false);
    expertShown_ = false;
    HideBonusIndicators();
}

void TBoard_Hud::HideBonusIndicators()
{
    // A bonus of the day that ended is over with it.
    HideAndStop(globalClean_);
    HideAndStop(freeze_);
    // Clears the timer so a freeze from the day that ended cannot keep the indicator up.
    freezeTimeout_.Set(0.0f);
    for (TCCandyWidget* smile : smiles_)
        HideAndStop(smile);
}

void TBoard_Hud::ShowGoalDisplay(bool goal)
{
    SetShown(goalDisplay_, goal);
    SetShown(expertDisplay_, !goal);
    // The goal and expert panels are exclusive; expertShown_ records which one is up for
    // RestoreGoalDisplay.
    expertShown_ = !goal;
}

void TBoard_Hud::ShowGoalSplash()
{
    Replay(goalSplash_);
    PlaySound("goal");
    // In survival the goal panel stays; only a career day switches over to the expert target.
    if (!survival_)
        ShowGoalDisplay(false);
}

void TBoard_Hud::ShowExpertSplash()
{
    Replay(expertSplash_);
    Replay(expertStars_);
    PlaySound("expert");
}

void TBoard_Hud::ShowSurvivalEnd()
{
    // The day's splashes give way to the last one.
    for (TCCandyWidget* splash : splashes_)
        if (splash != survivalEndSplash_)
            HideAndStop(splash);
    Replay(survivalEndSplash_);
}

void TBoard_Hud::SetLives(int lives)
{
    // Counts outside the element array give null. For example, SetLives(2) hides "life_<previous>"
    // and shows "life_2", and an out-of-range count shows nothing but is still recorded.
    auto element = [this](int count) {
        return count >= 0 && count < int(lifeElements_.size()) ? lifeElements_[size_t(count)] : nullptr;
    };
    SetShown(element(livesShown_), false);
    SetShown(element(lives), true);
    livesShown_ = lives;
}

void TBoard_Hud::ShowUpgradeButton(bool show) { SetShown(upgrade_, show); }

void TBoard_Hud::ShowGlobalClean() { Replay(globalClean_); }

void TBoard_Hud::ShowFreeze(float seconds)
{
    freezeTimeout_.Set(seconds);
    // Stays up until HideEndedIndicators finds the timeout no longer pending.
    SetShown(freeze_, true);
}

void TBoard_Hud::ShowSmiles()
{
    for (TCCandyWidget* smile : smiles_) {
        // Textures restart so the smile animation plays from its first frame on every call.
        smile->RestartTextures();
        Replay(smile);
    }
}

void TBoard_Hud::RefreshAchievements(const TCTaskCounts& counts)
{
    // With every task of the day done the counters have nothing left to count.
    const bool anyTask = std::any_of(counts.begin(), counts.end(), [](const TCTaskCount& c) { return c.target > 0; });
    // Needs at least one real task; a day with no targets never counts as all done, but its
    // entries are hidden anyway because every target is 0.
    const bool allDone =
        anyTask && std::all_of(counts.begin(), counts.end(), [](const TCTaskCount& c) { return c.remaining <= 0; });
    for (int i = 0; i < int(counts.size()); ++i) {
        const TCTaskCount& count = counts[size_t(i)];
        const auto [entry, ghost] = TaskEntry(i);
        // Negative remainders show as 0.
        const std::wstring remaining = std::to_wstring(std::max(count.remaining, 0));
        for (TCCandyWidget* widget : {entry, ghost})
            SetLabel(FindBelow(widget, "achiev_pr"), remaining);
        SetShown(entry, count.target > 0 && !allDone);
        // The ghost rises over a counter that has just moved.
        if (count.target > 0 && count.target == shownCounts_[size_t(i)].target &&
            count.remaining != shownCounts_[size_t(i)].remaining)
            Replay(ghost);
        else
            SetShown(ghost, false);
    }
    // Kept for comparison with the next call.
    shownCounts_ = counts;
}

void TBoard_Hud::ShowTutorialMessage(const std::string& id, bool show)
{
    TCCandyWidget* message = FindBelow(tutorial_, id);
    if (!message) {
        WriteLog("WARNING: no tutorial message '%s' in the display", id.c_str());
        return;
    }
    if (!show) {
        message->Hide();
        return;
    }
    // Showing a message also opens its container; hiding one leaves the container as it is.
    SetShown(tutorial_, true);
    message->Show();
}

void TBoard_Hud::HideTutorialMessages()
{
    if (!tutorial_)
        return;
    // Hides the messages and the skip offer but not the tutorial container itself.
    for (Nubra::Widget* widget : tutorial_->children)
        widget->SetVisible(false);
    SetShown(skipDialog_, false);
}

void TBoard_Hud::ShowSkipTutorial(bool show)
{
    // Through its effect: the offer slides in at the screen's edge and away again.
    if (skipDialog_)
        show ? skipDialog_->Show() : skipDialog_->Hide();
}

void TBoard_Hud::SetPointerAlpha(float alpha)
{
    if (!pointer_)
        return;
    pointer_->SetAlpha(alpha);
    // Setting the alpha also brings the pointer up; ReleasePointer resets it to 1 for the next
    // use.
    pointer_->SetVisible(true);
}

void TBoard_Hud::ReleasePointer()
{
    if (!pointer_)
        return;
    pointer_->SetVisible(false);
    pointer_->SetAlpha(1.0f);
}

void TBoard_Hud::Update()
{
    TCDialog::Update();
    // The base dialog updates every frame; the HUD's own steps run only while it is visible.
    if (!IsVisibleInTree())
        return;
    RestoreGoalDisplay();
    HideEndedIndicators();
    UpdateClock();
}

void TBoard_Hud::RestoreGoalDisplay()
{
    if (expertShown_ && board_ && board_->GetHudMoney() < board_->GetHudGoal()) {
        ShowGoalDisplay(true);
        // Once the money falls below the goal again, the board's reached flag is cleared along
        // with the switch back to the goal panel.
        board_->ClearGoalReached();
    }
}

void TBoard_Hud::HideEndedIndicators()
{
    for (TCCandyWidget* smile : smiles_)
        if (smile->visible && !IsEffectRunning(smile) && !smile->IsAnyTexturePlaying())
            smile->SetVisible(false);
    if (freeze_ && freeze_->visible && !freezeTimeout_.IsPending())
        freeze_->SetVisible(false);
    if (globalClean_ && globalClean_->visible && !IsEffectRunning(globalClean_))
        globalClean_->SetVisible(false);
}

int TBoard_Hud::ClockFrameFor(float progress, int frames)
{
    if (frames <= 0)
        return -1;
    // For example, progress 0.5 with 11 frames gives int(5.0) = 5, and 1.0 gives 10. Progress
    // outside 0 to 1 is clamped to the first or last frame.
    return std::clamp(int(progress * float(frames - 1)), 0, frames - 1);
}

void TBoard_Hud::UpdateClock()
{
    TCCandyWidget* clock = ModeClock();
    if (!clock || !clock->IsVisibleInTree())
        return;
    std::vector<TCImageRef>& frames = ModeFrames();
    const int frame = ClockFrameFor(board_ ? board_->GetHudProgress() : 0.0f, int(frames.size()));
    // The image is set only when the frame index changes.
    if (frame < 0 || frame == clockFrame_)
        return;
    clockFrame_ = frame;
    // Texture slot 0 is created on first use when the clock widget has none.
    if (!clock->GetTexture(0))
        clock->AddTexture(0, new TCTexture);
    clock->GetTexture(0)->SetImage(frames[size_t(frame)]);
}

void TBoard_Hud::LockFrames(bool lock)
{
    for (TCImageRef& frame : ModeFrames()) {
        if (lock)
            frame.Lock();
        else
            frame.Unlock();
    }
    framesLocked_ = lock;
}

void TBoard_Hud::OnShown()
{
    TCDialog::OnShown();
    // Locks after the base has shown the dialog; OnHidden unlocks before the base hides it, so the
    // two calls pair up.
    LockFrames(true);
}

void TBoard_Hud::OnHidden()
{
    LockFrames(false);
    TCDialog::OnHidden();
}

void TBoard_Hud::OnButtonClick(intptr_t id)
{
    // A click id is the button's pointer value, so a button that was not found never matches. The
    // menu and upgrade buttons also need a board.
    auto is = [id](const TCCandyWidget* button) { return button && id == reinterpret_cast<intptr_t>(button); };
    if (is(menuButton_) && board_)
        board_->OpenEscapeMenu();
    else if (is(upgradeButton_) && board_)
        board_->OpenUpgradeShop();
    else if (is(skipButton_))
        GetTutorial().Stop();
}
