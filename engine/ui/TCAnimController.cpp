/*
 * Plays the clips parsed from an .anm file frame by frame, using a private TCEffect whose single
 * timer has three controls that call back into this file. The frame-range control maps timeline
 * progress onto frame_, while the end point and the cue point raise cue_. The callbacks reach both
 * values through effect bindings that point at the controller's own members. LoadAnm replaces the
 * clips, Play or SelectClip picks one, and Select fits the timer to that clip's duration,
 * direction and looping. Update then advances the timer by the frame time and reports, once,
 * whether cue_ was raised.
 */
#include "engine/ui/TCAnimController.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/ContentFaults.h"
#include "engine/core/EngineHelpers.h"
#include "engine/core/GameClock.h"
#include "engine/core/Log.h"
#include "engine/core/TCEffect.h"
#include "engine/core/TCTextureTable.h"
#include "engine/core/XmlHelpers.h"

namespace {

// Binding ids local to this controller's effect. The callbacks find frame_, the current clip and
// cue_ through them.
enum Binding { kFrame = 1, kClip = 2, kCueFlag = 3 };
// Control ids double as indices into kCallbacks, so their order must match that array.
enum Control { kFrameRange = 0, kEndPoint = 1, kCuePoint = 2 };

const AnmClip* ClipOf(const TCCallbackRecord* record)
{
    return static_cast<const AnmClip*>(record->effect->GetBinding(kClip));
}

void SetFrame(const TCCallbackRecord* record, int frame)
{
    // The frame is clamped to the clip: a request for frame 12 in an 8-frame clip shows frame 7. A
    // clip with no frames leaves frame_ unchanged.
    const AnmClip* clip = ClipOf(record);
    if (!clip || clip->frames.empty())
        return;
    *static_cast<int*>(record->effect->GetBinding(kFrame)) = std::clamp(frame, 0, int(clip->frames.size()) - 1);
}

// Update reads this flag and clears it once per step.
void RaiseCue(const TCCallbackRecord* record) { *static_cast<bool*>(record->effect->GetBinding(kCueFlag)) = true; }

int FrameCallback(const TCCallbackRecord* record)
{
    if (const AnmClip* clip = ClipOf(record))
        SetFrame(record, int(float(clip->frames.size() - 1) * record->progress));
    return 1;
}

int EndCallback(const TCCallbackRecord* record)
{
    RaiseCue(record);
    return 1;
}

// A point's progress is the timeline position in seconds.
int CueCallback(const TCCallbackRecord* record)
{
    RaiseCue(record);
    // Seconds times the rate give the frame: 0.5 s at 12 fps is frame 6.
    if (const AnmClip* clip = ClipOf(record))
        SetFrame(record, int(float(clip->fps) * record->progress));
    return 1;
}

// By control id.
const TCControlCallback kCallbacks[] = {FrameCallback, EndCallback, CueCallback};

float DurationOf(const AnmClip& clip)
{
    // A clip with one frame or no rate has a length of 0, which Select uses to leave the timer and
    // range inactive. For example, 24 frames at 12 fps last 2.0 s.
    return clip.fps > 0 && clip.frames.size() > 1 ? float(clip.frames.size()) / float(clip.fps) : 0.0f;
}

} // namespace

// The timer and all three controls are set up inactive with zero length before any clip exists, so
// Stop can switch them off at any time. The bindings hold the addresses of frame_ and cue_, which
// is why the controller cannot be copied.
TCAnimController::TCAnimController(TCAnimOwner* owner) : owner_(owner), effect_(std::make_unique<TCEffect>("TCAnimController"))
{
    timer_ = effect_->AddTimer(1);
    TCTimer::Params params;
    params.mask = TCTimer::Params::Duration | TCTimer::Params::Dir | TCTimer::Params::TimerType;
    params.duration = 0.0f;
    params.direction = TCTimer::Forward;
    params.type = TCTimer::Usual;
    params.active = false;
    timer_->SetParams(params);
    SetControl(kFrameRange, TCTimerControl::Range, 0.0f, 0.0f, false);
    SetControl(kEndPoint, TCTimerControl::Point, 0.0f, 0.0f, false);
    SetControl(kCuePoint, TCTimerControl::Point, 0.0f, 0.0f, false);
    effect_->SetBinding(kFrame, &frame_);
    effect_->SetBinding(kClip, nullptr);
    effect_->SetBinding(kCueFlag, &cue_);
}

TCAnimController::~TCAnimController() = default;

bool TCAnimController::LoadAnm(const char* name)
{
    frame_ = 0;
    const std::string path = std::string("anm\\") + name + ".anm";
    bool opened = false;
    const std::vector<char> bytes = ReadWholeFile(path.c_str(), opened);
    if (!opened) {
        // Parts without clips are common (text parts); their owners judge an absent file.
        if (const std::string why = WhyUnusable(path, "an animation"); why != "missing")
            WarnOptionalFile(path, why);
        return false;
    }
    std::vector<AnmClip> clips;
    std::string error;
    if (!ParseAnm(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), clips, error)) {
        WarnOptionalFile(path, "not an animation: " + error);
        return false;
    }
    // The old clips are replaced only after a successful parse. The image and fetch slots are
    // resized to match and start empty, so each sheet loads on its clip's next selection.
    clips_ = std::move(clips);
    images_.assign(clips_.size(), {});
    fetched_.assign(clips_.size(), false);
    groups_.clear(); // their indices were the old file's
    loaded_ = true;
    // Any cue frame belonged to the old clip's timeline.
    ClearFrameMarker();
    // The previous index is kept if it still fits the new list, and that clip is reselected from
    // the start. Otherwise no clip is current, and Select(-1) returns at once.
    if (current_ >= int(clips_.size())) {
        current_ = -1;
        effect_->SetBinding(kClip, nullptr);
    }
    Select(current_, false);
    return true;
}

void TCAnimController::SetControl(int id, int kind, float start, float end, bool active)
{
    TCTimerControl control;
    // HasFunction makes the timer call the function that kCallbacks holds at this id.
    control.kind = uint32_t(kind) | TCTimerControl::HasFunction;
    control.id = id;
    control.start = start;
    control.end = end;
    control.function = kCallbacks[id];
    control.effect = effect_.get();
    control.active = active;
    // Replacing first means that reconfiguring never adds a second control under the same id.
    if (!timer_->ReplaceControl(control))
        timer_->AddControl(control);
}

void TCAnimController::Select(int index, bool keepPosition)
{
    if (index < 0 || index >= int(clips_.size()))
        return;
    const AnmClip& clip = clips_[index];
    double kept = 0.0;
    // Keeping the position lets a variant carry on where the last clip was. A position past the
    // new clip's length restarts at 0.
    if (keepPosition)
        kept = timer_->GetPosition();
    else
        frame_ = 0;
    Fetch(size_t(index));
    const float duration = DurationOf(clip);
    if (keepPosition && kept > duration)
        kept = 0.0;

    TCTimer::Params params;
    params.mask = TCTimer::Params::Duration | TCTimer::Params::Dir | TCTimer::Params::TimerType;
    params.duration = duration;
    // OnceBackward runs the timer backward and Looped makes it cycle; any other loop mode plays
    // once forward.
    params.direction = clip.loop == AnmClip::OnceBackward ? TCTimer::Backward : TCTimer::Forward;
    params.type = clip.loop == AnmClip::Looped ? TCTimer::Cycle : TCTimer::Usual;
    // A zero-length clip leaves the timer inactive, so its single frame stays shown.
    params.active = duration > 0.0f;
    timer_->SetParams(params);
    if (keepPosition)
        timer_->SetPosition(kept);

    SetControl(kFrameRange, TCTimerControl::Range, 0.0f, duration, duration > 0.0f);
    // A backward clip ends at the start of its timeline.
    const float end = clip.loop == AnmClip::OnceBackward ? 0.0f : duration;
    // The end point is armed only for one-shot clips with more than one frame and a nonzero
    // length, so Update reports an end only for those clips.
    SetControl(kEndPoint, TCTimerControl::Point, end, end,
               clip.loop != AnmClip::Looped && clip.frames.size() > 1 && duration > 0.0f);
    // This points into clips_. LoadAnm reselects or unbinds, and Unload unbinds, whenever clips_
    // is replaced.
    effect_->SetBinding(kClip, &clips_[index]);
    current_ = index;
}

int TCAnimController::FindClip(const std::string& name) const
{
    for (size_t i = 0; i < clips_.size(); ++i)
        if (clips_[i].name == name)
            return int(i);
    return -1;
}

bool TCAnimController::HasClipStartingWith(const std::string& prefix) const
{
    return std::any_of(clips_.begin(), clips_.end(), [&prefix](const AnmClip& clip) { return clip.name.starts_with(prefix); });
}

const std::vector<int>& TCAnimController::Group(const std::string& name)
{
    // Groups are cached by name, empty ones included, so a name without variants is searched once
    // per loaded file.
    auto [group, inserted] = groups_.try_emplace(name);
    if (!inserted)
        return group->second;
    // Variants are name01 to name09, taken in order up to the first gap: with walk01, walk02 and
    // walk04, the group is {walk01, walk02}.
    for (int k = 1; k <= 9; ++k) {
        char suffix[8];
        std::snprintf(suffix, sizeof suffix, "%02d", k);
        const int index = FindClip(name + suffix);
        if (index < 0)
            break;
        group->second.push_back(index);
    }
    return group->second;
}

int TCAnimController::PickFromGroup(const std::string& name)
{
    const std::vector<int>& group = Group(name);
    if (group.empty())
        return -1;
    // RandomInt excludes its upper bound, so every variant can come up.
    return group.size() == 1 ? group[0] : group[size_t(RandomInt(0, int(group.size())))];
}

bool TCAnimController::Play(const char* name, bool keepPosition)
{
    if (!loaded_ || !name || !*name)
        return false;
    // An exact clip name wins over a group of that name.
    int index = FindClip(name);
    if (index < 0)
        index = PickFromGroup(name);
    if (index < 0)
        return false;
    // Without keepPosition the running clip is stopped first. That notifies the owner if its timer
    // was running and restarts the timer.
    if (!keepPosition)
        Stop();
    Select(index, keepPosition);
    state_ = Playing;
    return true;
}

void TCAnimController::SelectClip(const char* name)
{
    if (!name)
        return;
    const int index = PickFromGroup(name);
    if (index >= 0)
        Select(index, true);
}

void TCAnimController::Update(bool* cueReached)
{
    bool reached = false;
    if (state_ == Playing) {
        effect_->UpdateTimers(gFrameTime);
        // A clip selected since the cue was set may have no rate to place the cue by.
        if (cueFrame_ >= 0 && cue_ && current_ >= 0 && clips_[current_].fps > 0) {
            // Moves the timeline to the start of the frame after the cue: cue frame 5 at 10 fps
            // gives 0.6 s. The controller then pauses there.
            timer_->SetPosition(double(cueFrame_ + 1) / double(clips_[current_].fps));
            ClearFrameMarker();
            if (state_ == Playing) {
                state_ = Paused;
                timer_->SetActive(false);
            }
        }
        // Either the end point or the cue point raises cue_. It is cleared on every step, so each
        // arrival is reported once.
        reached = cue_;
        cue_ = false;
    }
    if (cueReached)
        *cueReached = reached;
}

bool TCAnimController::Pause()
{
    if (state_ != Playing)
        return false;
    state_ = Paused;
    timer_->SetActive(false);
    return true;
}

bool TCAnimController::Resume()
{
    if (state_ != Paused)
        return false;
    state_ = Playing;
    timer_->SetActive(true);
    return true;
}

bool TCAnimController::Stop()
{
    if (state_ != Playing && state_ != Paused)
        return false;
    ClearFrameMarker();
    state_ = Stopped;
    // The owner hears only of stops while the timer was running, not of a paused clip, whose timer
    // was switched off.
    if (timer_->IsActive() && owner_)
        owner_->OnAnimationStopped();
    timer_->SetControlActive(kFrameRange, false);
    timer_->SetControlActive(kEndPoint, false);
    timer_->SetActive(false);
    timer_->Restart();
    return true;
}

void TCAnimController::SetFrameMarker(int frame)
{
    // Without a clip, a rate or a frame on its timeline there is nowhere to put the cue.
    if (!loaded_ || current_ < 0 || frame < 0)
        return;
    const AnmClip& clip = clips_[current_];
    if (clip.fps <= 0 || frame > int(clip.frames.size()))
        return;
    // The cue time is the start of that frame: frame 6 at 12 fps is 0.5 s.
    const float at = float(frame) / float(clip.fps);
    SetControl(kCuePoint, TCTimerControl::Point, at, at, true);
    cueFrame_ = frame;
}

void TCAnimController::ClearFrameMarker()
{
    timer_->SetControlActive(kCuePoint, false);
    cueFrame_ = -1;
}

const AnmClip* TCAnimController::GetCurrentClip() const
{
    if ((state_ != Playing && state_ != Paused) || current_ < 0)
        return nullptr;
    return &clips_[current_];
}

const AnmFrame* TCAnimController::GetCurrentFrame() const
{
    const AnmClip* clip = GetCurrentClip();
    if (!clip || frame_ < 0 || frame_ >= int(clip->frames.size()))
        return nullptr;
    return &clip->frames[frame_];
}

// Unlike GetCurrentClip, this answers in any state, including Stopped.
Nubra::MemoryImage* TCAnimController::GetCurrentImage() const { return current_ >= 0 ? images_[current_] : nullptr; }

float TCAnimController::GetClipDuration() const
{
    if (!loaded_ || current_ < 0)
        return 0.0f;
    return DurationOf(clips_[current_]);
}

void TCAnimController::Fetch(size_t index)
{
    // The flag, not the image, records a fetch, so each clip is fetched once whatever
    // LoadSharedImage returns, until ReleaseImages or LoadAnm clears the flags.
    if (fetched_[index])
        return;
    images_[index] = LoadSharedImage(clips_[index].file);
    fetched_[index] = true;
}

void TCAnimController::LoadImages(const std::string& prefix)
{
    for (size_t i = 0; i < clips_.size(); ++i)
        if (clips_[i].name.starts_with(prefix))
            Fetch(i);
}

bool TCAnimController::IsImageLoaded(const std::string& clip) const
{
    const int index = FindClip(clip);
    // This reports that a fetch was made, not that a sheet is present.
    return index >= 0 && fetched_[size_t(index)];
}

void TCAnimController::ReleaseImages()
{
    for (Nubra::SharedImageRef& image : images_)
        image.Release();
    fetched_.assign(clips_.size(), false);
}

void TCAnimController::Unload()
{
    // Stop runs while the clips and the timer's controls are still in place. The clip binding is
    // cleared before clips_ is emptied, so it never points into the cleared vector.
    Stop();
    effect_->SetBinding(kClip, nullptr);
    clips_.clear();
    images_.clear();
    fetched_.clear();
    groups_.clear();
    loaded_ = false;
    current_ = -1;
}
