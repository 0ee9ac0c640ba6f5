/*
 * Runs a level on the game board apart from its widget: loading, starting, stepping, ending and
 * unloading it. StartLevelLoad hands LoadLevel to the host's loader; that reads the level file and
 * its scene, builds the objects, then reads stages, graphs, the event queue and the game's own
 * part through LoadLevelElement. OnLevelLoaded, back on the main thread, starts the level only
 * when the load was the board's own. While CanHandleInput holds, each Update advances the clocks,
 * offers due events, updates active items, runs the game's logic, acts on queued clicks and tests
 * for the level's end. In survival, money reaching the queue's threshold begins the next day
 * through AdvanceStage.
 */
#include "game/sim/TCBoardCore.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "engine/core/ContentFaults.h"
#include "engine/core/Log.h"
#include "engine/core/XmlHelpers.h"
#include "engine/core/TCDebugSettings.h"
#include "engine/core/TCParticleRegistry.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/SharedImage.h"
#include "framework/raster/SWTriFillerTable.h"
#include "framework/util/StringUtils.h"
#include "platform/Files.h"

// Set by the constructor; the destructor clears it only while it still names that board.
TCBoardCore* gGameBoard = nullptr;

namespace {

// Seconds the level keeps running between OnLevelEnd and EndLevel, counted by levelOverDeadline_.
constexpr float kLevelEndWait = 2.0f;
constexpr int kLeftButton = 0;
// Only the boss walks the floor by a graph.
const char* const kGraphNames[] = {"boss"};

// Until a level's objects exist the board walks nothing.
class EmptyScene : public TCBoardScene {
public:
    void CreateObjects(pugi::xml_node) override {}
    void ApplyLevel(pugi::xml_node) override {}
    void ForEachItem(const std::function<void(TCBoardItem&)>&) override {}
    void ForEachPickable(const std::function<void(TCBoardItem&)>&) override {}
    TCBoardItem* FindItem(const std::string&) override { return nullptr; }
    void DestroyAll() override {}
};

// SetScene falls back to this on null, so scene_ is never null.
EmptyScene gEmptyScene;

} // namespace

// nextStage_ starts at the end of the empty stage list. The graphs made here outlive levels:
// ClearGraphs only empties them.
TCBoardCore::TCBoardCore(TCBoardHost& host) : host_(host), scene_(&gEmptyScene), nextStage_(stages_.end())
{
    Nubra::SWTri_InitFillerTable();
    for (const char* name : kGraphNames)
        graphs_.emplace(name, std::make_unique<TCGraph>(name));
    // The newest board takes both globals, even if another board still exists.
    gGameBoard = this;
    gCurrentBoard = this;
}

TCBoardCore::~TCBoardCore()
{
    if (gGameBoard == this)
        gGameBoard = nullptr;
    if (gCurrentBoard == this)
        gCurrentBoard = nullptr;
}

void TCBoardCore::SetScene(TCBoardScene* scene) { scene_ = scene ? scene : &gEmptyScene; }

void TCBoardCore::SetZOrder(std::unique_ptr<TCZOrder> solver)
{
    zOrder_ = std::move(solver);
    zOrderDirty_ = true;
}

bool TCBoardCore::CanHandleInput() const
{
    return running_ && pauseCount_ <= 0 && host_.IsAppActive() && shown_ && !host_.IsInputLocked();
}

void TCBoardCore::Pause()
{
    // Only the step from 0 to 1 stops the sounds. For example, Pause, Pause, Resume, Resume stops
    // them at the first call and resumes them at the last.
    if (++pauseCount_ != 1)
        return;
    host_.PauseSoundGroup("game");
    OnPause();
}

void TCBoardCore::Resume()
{
    // A stray resume must not use up the next pause.
    if (pauseCount_ <= 0) {
        WriteLog("WARNING: Game board resumed without a pause");
        return;
    }
    if (--pauseCount_ != 0)
        return;
    host_.ResumeSoundGroup("game");
    OnResume();
}

int TCBoardCore::AddMoney(int amount)
{
    // The takings close with the level: its result, decided then, holds the money it was made of.
    if (levelOver_)
        return money_;
    // Survival ignores losses. Otherwise the sum is taken in 64 bits and clamped to 0..INT_MAX, so
    // money 10 plus -25 gives 0. A survival day can begin only after the money is updated, and
    // CheckGoals then sees the new threshold.
    if (!(survival_ && amount < 0))
        money_ = static_cast<int>(std::clamp<int64_t>(int64_t(money_) + amount, 0, INT_MAX));
    // One change of money completes at most one day.
    if (survival_ && queue_.HasThreshold() && money_ >= queue_.GetThreshold())
        AdvanceStage();
    CheckGoals();
    host_.SetTextVar("money", money_);
    return money_;
}

void TCBoardCore::AdvanceStage()
{
    // The threshold just reached becomes the base GetProgress measures the new day from.
    previousThreshold_ = queue_.GetThreshold();
    ++stageCounter_;
    // Records of days already begun (the first day's among them) are passed over.
    while (nextStage_ != stages_.end() && nextStage_->number < stageCounter_)
        ++nextStage_;
    // The matching record's items come into play and receive "on_add". With no record for that
    // day, stageActive_ turns false, and GetProgress reports 0 until StartLevel sets it again.
    if (nextStage_ != stages_.end() && nextStage_->number == stageCounter_) {
        for (TCBoardItem* item : nextStage_->items) {
            item->SetActive(true);
            item->RunEvent("on_add");
        }
        ++nextStage_;
    } else {
        stageActive_ = false;
    }
    // The threshold moves on only after the day's items are in; the "normal" text shows the new
    // one.
    queue_.NextThreshold();
    host_.SetTextVar("normal", queue_.GetThreshold());
    NextSurvivalDay();
}

float TCBoardCore::GetProgress() const
{
    if (!survival_)
        return queue_.GetProgress();
    const int current = queue_.GetThreshold();
    // Zero when the thresholds do not rise or the money has not passed the base, which also keeps
    // the divisor positive. With a base of 100, a threshold of 300 and 250 money: 150 / 200 =
    // 0.75.
    if (!stageActive_ || current <= previousThreshold_ || money_ <= previousThreshold_)
        return 0.0f;
    return static_cast<float>(money_ - previousThreshold_) / static_cast<float>(current - previousThreshold_);
}

void TCBoardCore::StartLevelLoad(int level, bool survival)
{
    // The level's UI is left here on the main thread; the loader then finds the level stopped.
    StopRunning();
    // Marks the load as the board's own, so OnLevelLoaded acts on it.
    loading_ = true;
    host_.ShowLoadScreen(true);
    // The lambda captures this and writes LoadLevel's result into levelReady_ for the main thread
    // to read.
    host_.RunLevelLoad([this, level, survival] { levelReady_ = LoadLevel(level, survival); });
}

bool TCBoardCore::LoadLevel(int level, bool survival)
{
    // UnloadLevel does nothing when no level is loaded (level_ <= 0).
    UnloadLevel();
    level_ = level;
    survival_ = survival;
    // Level 7 reads "cfg\e007.xml" in survival and "cfg\l007.xml" in career.
    const std::string path = Nubra::StrFormat(survival ? "cfg\\e%03d.xml" : "cfg\\l%03d.xml", level);
    const XmlDocument document = OpenXmlFile(path.c_str());
    const pugi::xml_node element = document ? document->child("level") : pugi::xml_node();
    startComix_.clear();
    finishComix_.clear();
    // Open until the graphs have read it too.
    const XmlDocument scene = element ? OpenScene(element) : nullptr;
    const pugi::xml_node sceneRoot = scene ? scene->child("root") : pugi::xml_node();
    // An empty level would count as played: better none at all.
    if (!sceneRoot) {
        // The message names the first step that failed: the file, its <level> element, or its
        // scene.
        WarnContent("%s: cannot be played: %s", path.c_str(),
                    element ? "its scene cannot be read" : document ? "it has no <level> element" : "it cannot be read");
        return false;
    }
    XmlGetString(element, "onstart_comix", startComix_);
    XmlGetString(element, "onfinish_comix", finishComix_);
    // Objects must exist before the level file is applied: stages look items up by name, and
    // graphs collect points from the scene's objects.
    scene_->CreateObjects(sceneRoot);
    scene_->ApplyLevel(element);
    ReleaseSharedImages();
    // Rebuilt at the first draw, on the main thread.
    zOrderDirty_ = true;
    // Runs even when the level will be refused below. False then leaves the created objects for
    // the next UnloadLevel.
    LoadLevelElement(element, document, sceneRoot);
    const std::string unplayable = WhyUnplayable();
    if (!unplayable.empty()) {
        WarnContent("%s: cannot be played as written: %s", path.c_str(), unplayable.c_str());
        return false;
    }
    return true;
}

std::string TCBoardCore::WhyUnplayable() const
{
    // The only reason checked here; a game board may add its own by overriding.
    return survival_ && stages_.empty() ? "a survival level without <stages>" : "";
}

XmlDocument TCBoardCore::OpenScene(pugi::xml_node level)
{
    std::string path;
    XmlGetString(level, "doc", path);
    // A missing "doc" attribute is reported the same way as an empty one.
    if (path.empty()) {
        WarnContentValue(level, "doc", path, "the level names no scene");
        return nullptr;
    }
    XmlDocument scene = OpenXmlFile(path.c_str());
    if (!scene) {
        // An empty answer from WhyUnreadable means the file could be read, so the failure is
        // reported as "not XML".
        const std::string why = plat::WhyUnreadable(path);
        WarnContent("%s: the scene of %s cannot be read (%s)", path.c_str(), XmlSourceOf(level).c_str(),
                    why.empty() ? "not XML" : why.c_str());
    }
    return scene;
}

void TCBoardCore::LoadLevelElement(pugi::xml_node level, const XmlDocument& document, pugi::xml_node sceneRoot)
{
    // Only survival levels read stages, and they do so before the graphs and the queue.
    if (survival_)
        LoadStages(level);
    LoadGraphs(sceneRoot, level);
    // The mode is set before Load reads the level.
    queue_.SetMode(survival_ ? TCEventQueue::kSurvival : TCEventQueue::kCareer);
    queue_.Load(level);
    // The game's pure virtual overload, not the loader's LoadLevel(int, bool).
    LoadLevel(level, document);
}

void TCBoardCore::LoadStages(pugi::xml_node level)
{
    // Records keep the file's order. An object whose name the scene does not know is logged and
    // left out, but its stage is still recorded.
    ForEachNode(level, "stages/stage", [this](pugi::xml_node node) {
        Stage& stage = stages_.emplace_back();
        XmlGetInt(node, "num", stage.number);
        for (pugi::xml_node object : node.children("object")) {
            std::string name;
            XmlGetString(object, "name", name);
            if (TCBoardItem* item = scene_->FindItem(name))
                stage.items.push_back(item);
            else
                WriteLog("ERROR: Item '%s' not found", name.c_str());
        }
        return true;
    });
    // The first record is next; StartLevel resets this again.
    nextStage_ = stages_.begin();
}

bool TCBoardCore::TakesPart(const TCBoardItem& item) const
{
    // A linear search over every stage's items.
    return item.IsActive() || std::any_of(stages_.begin(), stages_.end(), [&item](const Stage& stage) {
               return std::find(stage.items.begin(), stage.items.end(), &item) != stage.items.end();
           });
}

void TCBoardCore::LoadGraphs(pugi::xml_node sceneRoot, pugi::xml_node level)
{
    for (auto& [name, graph] : graphs_) {
        // Each graph reads the scene's graphs, then the points of the scene's objects, then the
        // level's own graphs.
        graph->LoadSceneGraphs(sceneRoot);
        graph->CollectObjectPoints(*scene_);
        graph->LoadLevelGraphs(level);
    }
}

void TCBoardCore::ClearGraphs()
{
    for (auto& [name, graph] : graphs_) {
        graph->ClearScenePart();
        graph->ClearLevelPart();
        graph->ClearObjectPart();
    }
}

TCGraph* TCBoardCore::GetGraph(const std::string& name)
{
    const auto found = graphs_.find(name);
    return found == graphs_.end() ? nullptr : found->second.get();
}

void TCBoardCore::AddStage(int number, std::list<TCBoardItem*> items)
{
    // A new record becomes the next one only when none was pending. std::list keeps nextStage_
    // valid across push_back.
    const bool wasAtEnd = nextStage_ == stages_.end();
    stages_.push_back({number, std::move(items)});
    if (wasAtEnd)
        nextStage_ = std::prev(stages_.end());
}

void TCBoardCore::OnLevelLoaded()
{
    // The engine's loading thread serves other loads too; only the board's own starts a level.
    if (!loading_)
        return;
    host_.ShowLoadScreen(false);
    // On failure loading_ is cleared before the host is told. On success it is cleared only after
    // StartLevel, so loading_ stays true throughout StartLevel.
    if (!levelReady_) {
        loading_ = false;
        host_.LevelLoadFailed();
        return;
    }
    StartLevel();
    loading_ = false;
}

void TCBoardCore::StartLevel()
{
    gFrameTime = 0.0f;
    levelTime_.Reset();
    levelOver_ = false;
    // Day 1 begins with the level, so the first AdvanceStage begins day 2.
    stageCounter_ = 1;
    nextStage_ = stages_.begin();
    ResetGameClock();
    // Only items already active are set active again; inactive ones, stage items among them, are
    // left as they are.
    scene_->ForEachItem([](TCBoardItem& item) {
        if (item.IsActive())
            item.SetActive(true);
    });
    clicks_.clear();
    queue_.Reset();
    host_.ResetParticles();
    money_ = 0;
    previousThreshold_ = 0;
    stageActive_ = true;
    // Publishes the "money" text and runs CheckGoals at zero; levelOver_ is already false, so the
    // call is not refused.
    AddMoney(0);
    OnLevelStart();
    // Set last: input and Update stay off during OnLevelStart.
    running_ = true;
}

void TCBoardCore::StopRunning()
{
    if (!running_)
        return;
    // Cleared first, so a nested call returns at once.
    running_ = false;
    hovered_ = nullptr;
    scene_->ForEachItem([](TCBoardItem& item) {
        if (item.IsActive())
            item.SetActive(false);
    });
    LeaveLevel();
}

void TCBoardCore::AbortLevel() { StopRunning(); }

void TCBoardCore::EndLevel()
{
    StopRunning();
    AfterLevelResult();
}

void TCBoardCore::UnloadLevel()
{
    // With nothing loaded there is nothing to unload; level_ is zeroed before StopRunning.
    if (level_ <= 0)
        return;
    level_ = 0;
    StopRunning();
    stages_.clear();
    nextStage_ = stages_.end();
    ClearGraphs();
    // The objects go below: nothing may point at them afterwards.
    hovered_ = nullptr;
    clicks_.clear();
    if (zOrder_)
        zOrder_->Clear();
    // Animations are reset before the objects are destroyed.
    scene_->ResetAnimations();
    scene_->DestroyAll();
    queue_.Clear();
    ResetLevelObjects();
}

void TCBoardCore::Shutdown()
{
    UnloadLevel();
    // The level goes before the images and the configuration it may use.
    ReleaseSharedImages();
    UnloadConfig();
}

bool TCBoardCore::LoadBoardConfig()
{
    const XmlDocument config = OpenXmlFile("cfg\\cfg.xml");
    const pugi::xml_node root = config ? config->child("root") : pugi::xml_node();
    // A missing file and a file without <root> give the same error.
    if (!root) {
        WriteLog("ERROR: Cannot open cfg\\cfg.xml");
        return false;
    }
    LoadConfig(root);
    return true;
}

void TCBoardCore::KeepSharedImage(std::unique_ptr<Nubra::SharedImageRef> image)
{
    sharedImages_.push_back(std::move(image));
}

void TCBoardCore::ReleaseSharedImages()
{
    // Each reference is released before the list destroys it.
    for (const std::unique_ptr<Nubra::SharedImageRef>& image : sharedImages_)
        image->Release();
    sharedImages_.clear();
}

void TCBoardCore::Update()
{
    // A zero frame time while halted, so anything that scales by gFrameTime stands still.
    if (!CanHandleInput()) {
        gFrameTime = 0.0f;
        return;
    }
    // An update period of 20 ms gives a frame time of 0.02 seconds.
    gFrameTime = static_cast<float>(host_.GetUpdatePeriodMs() / 1000.0);
    levelTime_.Add(gFrameTime);
    queue_.AdvanceTime();
    AdvanceGameClock();
    ProcessEventQueues();
    scene_->ForEachItem([](TCBoardItem& item) {
        if (item.IsActive())
            item.Update();
    });
    // Item parts advance their own particles; a game object's own effects are advanced here.
    UpdateUnhostedParticles(gFrameTime);
    UpdateLogic();
    WorkOffClicks();
    TestLevelEnd();
}

void TCBoardCore::ProcessEventQueues()
{
    if (survival_) {
        // Survival offers at most one queue per update, and none when ChooseQueue returns a
        // negative value. Career offers every queue, each at most one event.
        const int queue = queue_.ChooseQueue();
        if (queue >= 0)
            OfferDueEvent(queue);
        return;
    }
    for (int queue = 0; queue < TCEventQueue::kQueueCount; ++queue)
        OfferDueEvent(queue);
}

void TCBoardCore::OfferDueEvent(int queue)
{
    const TCEvent* event = queue_.GetDueEvent(queue);
    // An event that SpawnEvent refuses stays due and is offered again on the next update.
    if (event && SpawnEvent(*event))
        queue_.PopEvent(queue);
}

void TCBoardCore::WorkOffClicks()
{
    // Taken off first: an action may clear the list (an abandoned level).
    while (!clicks_.empty()) {
        TCBoardItem* item = clicks_.front();
        clicks_.pop_front();
        OnItemAction(item);
    }
}

void TCBoardCore::TestLevelEnd()
{
    if (levelOver_) {
        // After OnLevelEnd the level keeps updating until the kLevelEndWait deadline passes, but
        // MouseDown takes no new clicks.
        if (!levelOverDeadline_.IsPending())
            EndLevel();
        return;
    }
    if (IsLevelOver()) {
        levelOver_ = true;
        levelOverDeadline_.Set(kLevelEndWait);
        OnLevelEnd();
    }
}

void TCBoardCore::EndLevelNow()
{
    if (!running_)
        return;
    // Skips the wait. OnLevelEnd runs here only if TestLevelEnd has not already run it.
    if (!levelOver_) {
        levelOver_ = true;
        OnLevelEnd();
    }
    EndLevel();
}

TCBoardItem* TCBoardCore::PickAt(Nubra::Point point) const
{
    TCBoardItem* found = nullptr;
    scene_->ForEachPickable([&](TCBoardItem& item) {
        // The first item in ForEachPickable's order whose hit counts as pickable wins; later items
        // are not tested.
        if (!found && item.IsPickable(item.HitTest(point)))
            found = &item;
    });
    return found;
}

void TCBoardCore::UpdateHover(int x, int y)
{
    if (!CanHandleInput())
        return;
    const Nubra::Point point{x, y};
    TCBoardItem* found = PickAt(point);
    // The items before the picked one may still show the pointer over them.
    bool beforeFound = true;
    // Visible items up to and including the picked one get their own hit result; those after it
    // get false. With nothing picked, every visible item gets its hit result.
    scene_->ForEachPickable([&](TCBoardItem& item) {
        if (item.IsVisible())
            item.SetMouseOver(point, beforeFound && item.HitTest(point));
        if (&item == found)
            beforeFound = false;
    });
    hovered_ = found;
    host_.SetCursor(found ? "active" : "normal");
}

void TCBoardCore::MouseDown(int x, int y, int button)
{
    // A level that is over takes no more jobs: its result is decided.
    if (button != kLeftButton || !CanHandleInput() || !hovered_ || levelOver_)
        return;
    // The hovered item comes from the last UpdateHover, so it is tested again at the click point.
    if (hovered_->IsVisible() && hovered_->IsActive() && hovered_->HitTest({x, y}))
        ClickItem(*hovered_);
}

void TCBoardCore::ClickItem(TCBoardItem& item)
{
    // Only queued here; the action runs in the next Update's WorkOffClicks.
    item.IncClickCount();
    host_.PlaySound("click");
    clicks_.push_back(&item);
}

void TCBoardCore::Draw(Nubra::Graphics& graphics)
{
    // Nothing is drawn without a depth-order solver or while an overlay covers the board.
    if (IsOverlayVisible() || !zOrder_)
        return;
    // The order is rebuilt lazily, on the first draw after any change.
    if (zOrderDirty_) {
        zOrder_->Rebuild();
        zOrderDirty_ = false;
    }
    for (TCBoardPart* part : zOrder_->GetOrder())
        if (part->IsOwnerVisible() && part->IsDrawable())
            part->Draw(graphics, part->IsOwnerHighlighted());
    // What rises from the floor (smoke, sparks) hangs over every part.
    DrawUnhostedParticles(graphics);
    if (IsDeveloperMode())
        DrawDeveloperOverlays(graphics);
}

void TCBoardCore::DrawDeveloperOverlays(Nubra::Graphics& graphics) const
{
    const TCDebugSettings& settings = DebugSettings();
    graphics.PushState();
    if (settings.DrawOutlines)
        DrawOutlines(graphics);
    if (settings.DrawZOrderLines)
        zOrder_->DrawDebugLines(graphics);
    if (settings.DrawCheckMarkPos)
        DrawCheckmarkPlaces(graphics);
    graphics.PopState();
}

void TCBoardCore::DrawOutlines(Nubra::Graphics& graphics) const
{
    graphics.SetColor(Nubra::Color(250, 250, 150));
    for (TCBoardPart* part : zOrder_->GetOrder())
        if (part->IsOwnerVisible() && part->IsDrawable())
            graphics.DrawRect(part->GetOutline());
}

// Every check mark of a visible object, shown or not: where a queued click will show.
void TCBoardCore::DrawCheckmarkPlaces(Nubra::Graphics& graphics) const
{
    graphics.SetColor(Nubra::Color(80, 255, 80));
    for (TCBoardPart* part : zOrder_->GetOrder()) {
        if (!part->IsCheckmark() || !part->IsOwnerVisible())
            continue;
        const Nubra::Rect at = part->GetOutline();
        graphics.DrawRect(at);
        // Two diagonals cross the outline in an X.
        graphics.DrawLine(at.x, at.y, at.x + at.width, at.y + at.height);
        graphics.DrawLine(at.x + at.width, at.y, at.x, at.y + at.height);
    }
}

void TCBoardCore::DrawDebugHighlight(Nubra::Graphics& graphics) const
{
    // A rectangle with zero or negative width or height means nothing is picked.
    if (!IsDeveloperMode() || !DebugSettings().DrawOutlines || debugHighlight_.width <= 0 ||
        debugHighlight_.height <= 0)
        return;
    graphics.PushState();
    graphics.SetColor(Nubra::Color(255, 50, 50));
    graphics.DrawRect(debugHighlight_);
    graphics.PopState();
}

void TCBoardCore::AddDebugWatch(const std::string& name, const std::string& text)
{
    if (IsDeveloperMode())
        watches_[name] = Nubra::StrFormat("%s: %s", name.c_str(), text.c_str());
}

void TCBoardCore::AddDebugWatch(const std::string& name, int value)
{
    if (IsDeveloperMode())
        watches_[name] = Nubra::StrFormat("%s: %d", name.c_str(), value);
}

void TCBoardCore::AddDebugWatch(const std::string& name, float value)
{
    // Two decimals in a field of five: 3.14159 shows as " 3.14".
    if (IsDeveloperMode())
        watches_[name] = Nubra::StrFormat("%s: %5.2f", name.c_str(), static_cast<double>(value));
}

void PlayGameSound(const std::string& name)
{
    // Does nothing when no board exists.
    if (gGameBoard)
        gGameBoard->GetHost().PlaySound(name);
}

// Shown as 1 or 0 through the int overload.
void TCBoardCore::AddDebugWatch(const std::string& name, bool value) { AddDebugWatch(name, value ? 1 : 0); }
